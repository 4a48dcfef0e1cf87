#include "identity/conexao_banco.h"

#include <QUuid>

TConexaoBanco::TConexaoBanco(const QString& driver)
    : FNome(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FBanco(QSqlDatabase::addDatabase(driver, FNome)) {}

TConexaoBanco::~TConexaoBanco() {
  FBanco.close();
  FBanco = QSqlDatabase();
  QSqlDatabase::removeDatabase(FNome);
}
