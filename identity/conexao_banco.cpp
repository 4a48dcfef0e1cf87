/*
 * Creates and tears down uniquely named Qt database connections, and turns a failed open into a
 * message for the status log. On Windows the Firebird client is loaded at most once, before the
 * first QIBASE connection, and the outcome is kept so a later failure can be explained by it.
 */
#include "identity/conexao_banco.h"

#include <QSqlError>
#include <QUuid>
#include <algorithm>
#include <optional>

namespace {

#ifdef _WIN32
const std::optional<plataforma::TFalhaDll>& clienteFirebird() {
  // A function-local static, so the load runs on the first call only; a value present means the
  // load failed.
  static const std::optional<plataforma::TFalhaDll> falha =
      plataforma::carregarDll("fbclient.dll", plataforma::pastasInstanciaFirebird());
  return falha;
}
#endif

QSqlDatabase adicionar(const QString& driver, const QString& nome) {
#ifdef _WIN32
  if (driver == QLatin1String("QIBASE")) clienteFirebird();
#endif
  return QSqlDatabase::addDatabase(driver, nome);
}

QString pastaDe(const QString& arquivo) {
  return arquivo.left(std::max(arquivo.lastIndexOf(u'\\'), arquivo.lastIndexOf(u'/')));
}

}  // namespace

TConexaoBanco::TConexaoBanco(const QString& driver)
    : FNome(QUuid::createUuid().toString(QUuid::WithoutBraces)), FBanco(adicionar(driver, FNome)) {}

TConexaoBanco::~TConexaoBanco() {
  FBanco.close();
  // The handle is dropped first so that removeDatabase finds no connection still in use.
  FBanco = QSqlDatabase();
  QSqlDatabase::removeDatabase(FNome);
}

QString ErroAoAbrir(const QSqlDatabase& banco) {
#ifdef _WIN32
  if (!banco.isValid() && banco.driverName() == QLatin1String("QIBASE")) {
    if (const auto& falha = clienteFirebird()) return FalhaClienteFirebird(*falha);
  }
#endif
  return banco.lastError().text();
}

QString FalhaClienteFirebird(const plataforma::TFalhaDll& falha, std::uint16_t maquinaPrograma) {
  if (falha.naoEncontrada)
    return QStringLiteral("Cliente do Firebird (fbclient.dll) não encontrado");
  const QString arquivo = QString::fromStdString(falha.arquivo);
  const int bits = plataforma::bitsDaMaquina(falha.maquina);
  const int bitsPrograma = plataforma::bitsDaMaquina(maquinaPrograma);
  if (bits != 0 && bitsPrograma != 0 && bits != bitsPrograma)
    return QStringLiteral(
               "O cliente do Firebird em %1 é de %2 bits; esta versão do utilitário é de %3 bits.")
        .arg(pastaDe(arquivo))
        .arg(bits)
        .arg(bitsPrograma);
  return QStringLiteral("Cliente do Firebird (%1) não carregou: %2")
      .arg(arquivo.isEmpty() ? QStringLiteral("fbclient.dll") : arquivo,
           QString::fromStdString(falha.motivo));
}
