#pragma once

#include <QSqlDatabase>
#include <QString>

// A database connection of its own that exists only while this object lives: closed and
// released on every path out of the operation that made it.
class TConexaoBanco {
 public:
  explicit TConexaoBanco(const QString& driver);
  ~TConexaoBanco();
  TConexaoBanco(const TConexaoBanco&) = delete;
  TConexaoBanco& operator=(const TConexaoBanco&) = delete;

  QSqlDatabase& banco() { return FBanco; }

 private:
  QString FNome;
  QSqlDatabase FBanco;
};

// Why the connection did not open, in words for the status log. Windows loads Qt's Firebird
// driver only with the Firebird client (fbclient.dll), and Qt then says only "Driver not loaded":
// a client that Windows does not find beside the program or on its path is named instead.
QString ErroAoAbrir(const QSqlDatabase& banco);
