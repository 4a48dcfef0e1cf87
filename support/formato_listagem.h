#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

// How the file list shows sizes and times, with the user's regional settings. Made once per
// listing: a big folder formats thousands of rows.
class TFormatoListagem {
 public:
  TFormatoListagem();

  // Units of 1,024,000 bytes, three decimals, grouped: "2,441 MB" under Brazilian settings; empty
  // when unknown (negative).
  QString tamanho(qint64 bytes) const;
  // "dd/mm/yyyy hh:nn:ss" with the user's separators, in local time; empty when unknown.
  QString dataHora(const QDateTime& momento) const;
  // A name as a terminal may print it: control characters, which would move the cursor or
  // change the colours, written as "\xNN".
  static QString nome(const QString& nome);

 private:
  QLocale FLocal;
  QString FFormato;
  QTimeZone FFuso;
};
