#include "identity/conexao_banco.h"

#include <QSqlError>
#include <QUuid>

#ifdef _WIN32
#include "support/plataforma/windows_apenas.h"
#endif

TConexaoBanco::TConexaoBanco(const QString& driver)
    : FNome(QUuid::createUuid().toString(QUuid::WithoutBraces)),
      FBanco(QSqlDatabase::addDatabase(driver, FNome)) {}

TConexaoBanco::~TConexaoBanco() {
  FBanco.close();
  FBanco = QSqlDatabase();
  QSqlDatabase::removeDatabase(FNome);
}

QString ErroAoAbrir(const QSqlDatabase& banco) {
#ifdef _WIN32
  if (!banco.isValid() && banco.driverName() == QLatin1String("QIBASE")) {
    if (const auto falha = plataforma::carregarDll("fbclient.dll")) {
      if (falha->naoEncontrada)
        return QStringLiteral("Cliente do Firebird (fbclient.dll) não encontrado");
      return QStringLiteral("Cliente do Firebird (fbclient.dll) não carregou: %1")
          .arg(QString::fromStdString(falha->motivo));
    }
  }
#endif
  return banco.lastError().text();
}
