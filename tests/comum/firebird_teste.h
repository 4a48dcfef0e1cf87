#pragma once

#include <QString>
#include <QStringList>

// The private Firebird server that tests/peers/firebird.sh starts for the test suite.
// Failures raise std::runtime_error, which GoogleTest reports as the test's failure.
class TServidorFirebirdTeste {
 public:
  TServidorFirebirdTeste();

  quint16 porta() const { return FPorta; }
  const QString& senhaSYSDBA() const { return FSenhaSYSDBA; }
  // A backup gbak made of a small database when the server started.
  const QString& backupReal() const { return FBackupReal; }
  // "127.0.0.1/<porta>", the server part of a Firebird database name.
  QString servidor() const;

  // Creates a WIN1252 database at caminho (an ASCII path) and runs the statements (each without its
  // final ';') as SYSDBA; the script travels in Windows-1252, so accented test data is stored as
  // such. Every table created can be read by every user.
  void criarBanco(const QString& caminho, const QStringList& comandos) const;

  // Writes the sample deployment file into the program folder `pasta`, with this server's SYSDBA
  // password, for code under test that reads its passwords from there.
  void prepararImplantacao(const QString& pasta) const;

 private:
  quint16 FPorta = 0;
  QString FSenhaSYSDBA;
  QString FBackupReal;
};
