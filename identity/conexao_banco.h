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
