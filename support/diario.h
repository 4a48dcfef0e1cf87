#pragma once

#include <QByteArray>
#include <QString>

// The diagnostic log that support reads: one timestamped line per protocol step (FTP commands and
// replies, HTTP requests), appended to one file in the user's data folder, readable by the user
// alone. Any thread may write (libcurl's callbacks run on a job's worker). Past `limite` bytes the
// file becomes the one older file (`anterior`) and a new one starts. Writing never fails an
// operation: a line that cannot be written is lost. Whoever writes hands over lines already free
// of secrets.
class TDiario {
 public:
  static constexpr qint64 LimitePadrao = qint64{4} * 1024 * 1024;

  // Where the lines go from now on; empty (as at start): nowhere.
  static void abrir(const QString& arquivo, qint64 limite = LimitePadrao);
  static QString arquivo();
  static QString anterior(const QString& arquivo) { return arquivo + QStringLiteral(".1"); }

  // "<origem> <texto>" after the time and the process; line breaks and other control characters
  // in `texto` become blanks, so that no line can pass for another.
  static void escrever(const char* origem, const QString& texto) noexcept;

  // The current file as it stands between two lines; empty when there is none.
  static QByteArray conteudo();
  // A copy of it under the same name in `pasta` (its path), so that a mail can carry it whole
  // while lines go on being added; raises EUserException when there is no log or the copy fails.
  static QString copiar(const QString& pasta);
};
