/*
 * Formats sizes, times and file names for the listing. The constructor builds one date-time
 * pattern from the locale's short-format separators and the system time zone, and every dataHora
 * call reuses it.
 */
#include "support/formato_listagem.h"

namespace {

constexpr double BytesPorMB = 1024000.0;

// The first non-letter in the locale's pattern is taken as its separator, so "dd.MM.yy" gives '.'.
// A pattern made only of letters falls back to padrao.
QChar separador(const QString& formato, QChar padrao) {
  for (QChar c : formato)
    if (!c.isLetter()) return c;
  return padrao;
}

}  // namespace

TFormatoListagem::TFormatoListagem()
    : FFormato(QStringLiteral("dd%1MM%1yyyy hh%2mm%2ss")
                   .arg(separador(FLocal.dateFormat(QLocale::ShortFormat), u'/'))
                   .arg(separador(FLocal.timeFormat(QLocale::ShortFormat), u':'))),
      FFuso(QTimeZone::systemTimeZone()) {}

QString TFormatoListagem::tamanho(qint64 bytes) const {
  if (bytes < 0) return {};
  return FLocal.toString(static_cast<double>(bytes) / BytesPorMB, 'f', 3) + QStringLiteral(" MB");
}

QString TFormatoListagem::dataHora(const QDateTime& momento) const {
  return momento.isValid() ? FLocal.toString(momento.toTimeZone(FFuso), FFormato) : QString();
}

QString TFormatoListagem::nome(const QString& nome) {
  QString visivel;
  visivel.reserve(nome.size());
  for (const QChar c : nome) {
    if (c.category() == QChar::Other_Control)  // C0 and C1: all below 0x100
      visivel += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
    else
      visivel += c;
  }
  return visivel;
}
