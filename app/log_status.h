#pragma once

#include <QPlainTextEdit>

// The status log: plain lines, newest last, never cleared.
class TLogStatus : public QPlainTextEdit {
  Q_OBJECT

 public:
  TLogStatus();

  // Appends the line and lets the window paint it before the work goes on.
  void acrescentar(const QString& texto);
};
