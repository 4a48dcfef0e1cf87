/*
 * Builds the read-only status log in a fixed-width font with a scroll bar always shown, and
 * scrolls to each line as it is appended.
 */
#include "app/log_status.h"

#include "app/controles.h"

TLogStatus::TLogStatus() {
  nomear(this, "memoLog", QStringLiteral("Log"));
  setReadOnly(true);
  setFont(QFont(QStringLiteral("Courier New"), 8));
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setMinimumHeight(20);
}

void TLogStatus::acrescentar(const QString& texto) {
  appendPlainText(texto);
  ensureCursorVisible();
}
