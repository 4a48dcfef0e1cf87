#include "identity/banco.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <optional>

#include "identity/conexao_banco.h"
#include "support/funcoes_api.h"

namespace {

const QString SqlExercicio = QStringLiteral(
    "select count(id) from log_db where data >= current_date-1 and not acao in "
    "('ENTROU','SAIU','MSG','ACESSO') and not usuario in ('*S****I*')");
const QString SqlFotos = QStringLiteral(
    "select count(p.natur) from PATR_FOTOS p where not p.natur is null and not p.chapa is null");

// An ODBC attribute value in braces, so that ';' or '=' in it cannot add attributes.
QString valorOdbc(QString valor) {
  return u'{' + valor.replace(u'}', QStringLiteral("}}")) + u'}';
}

// A local server cannot hold a database whose file is not on this machine.
bool arquivoLocalAusente(const QString& servidor, const QString& caminhoFDB) {
  return servidor == QStringLiteral("localhost") && !QFileInfo(caminhoFDB).isFile();
}

// The maker's own machines count every database as in use.
bool ehDominioDoFabricante(const QString& dominioFabricante) {
  const QString dominio = TZEVFuncoesAPI::GetUserDomain();
  return !dominio.isEmpty() && dominio == dominioFabricante;
}

// Runs the count on a connection of its own; empty when the database does not open or the
// query fails. The connection is released on every path.
std::optional<qlonglong> contar(const QString& servidorPorta, const QString& caminhoFDB,
                                const QString& usuario, const QString& senha, const QString& sql) {
  try {
    TConexaoBanco conexao(QStringLiteral("QIBASE"));
    QSqlDatabase& banco = conexao.banco();
    TZevSetupSQLConnectionFirebird().setupConnection(banco, servidorPorta, caminhoFDB);
    banco.setUserName(usuario);
    banco.setPassword(senha);
    if (!banco.open()) return std::nullopt;
    QSqlQuery consulta(banco);
    if (!consulta.exec(sql) || !consulta.next()) return std::nullopt;
    return consulta.value(0).toLongLong();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

// Qt 6's QIBASE driver always attaches with the UTF8 character set and decodes text as UTF-8,
// so the server transliterates the WIN1252 columns; it also prepares every statement in SQL
// dialect 3. Neither needs an option here.
void TZevSetupSQLConnectionFirebird::setupConnection(QSqlDatabase& conexao, const QString& servidor,
                                                     const QString& caminho) {
  conexao.setDatabaseName(servidor.isEmpty() ? caminho : servidor + u':' + caminho);
  conexao.setUserName(UsuarioBanco(TGrupoLogin::Folha));
  conexao.setPassword(FLogins.senha(TGrupoLogin::Folha));
}

// Windows authentication: the connection logs in as the user running the program.
void TZevSetupSQLConnectionMSSQL::setupConnection(QSqlDatabase& conexao, const QString& servidor,
                                                  const QString& caminho) {
  conexao.setDatabaseName(
      QStringLiteral("Driver={SQL Server};Server=%1;Database=%2;Trusted_Connection=Yes;")
          .arg(valorOdbc(servidor), valorOdbc(caminho)));
}

std::shared_ptr<IZevSetupSQLConnection> ZevFactorySetupConnection::getNewSetupConnection(
    TZEVBancoDadosEnum databaseType, const TLoginsBanco& logins) {
  switch (databaseType) {
    case kvxFB:
      return std::make_shared<TZevSetupSQLConnectionFirebird>(logins);
    case kvxMSSQL:
      return std::make_shared<TZevSetupSQLConnectionMSSQL>();
    default:
      return {};
  }
}

bool TZEVExisteConexaoQMRT::isPortaAtiva(const QString& AHost, const QString& APort) {
  return TZEVFuncoesAPI::IsPortActive(AHost, APort);
}

bool TZEVExisteConexaoQMRT::existeExercicio(const QString& servidor, const QString& porta,
                                            const QString& caminhoFDB, const QString& usuario,
                                            const QString& senha, bool verificaLog,
                                            const QString& dominioFabricante) {
  if (arquivoLocalAusente(servidor, caminhoFDB)) return false;
  const auto contagem = contar(servidor + u'/' + porta, caminhoFDB, usuario, senha, SqlExercicio);
  if (!contagem) return false;
  if (ehDominioDoFabricante(dominioFabricante)) return true;
  return !verificaLog || *contagem > 0;
}

bool TZEVExisteConexaoQMRT::existeFotos(const QString& servidor, const QString& porta,
                                        const QString& caminhoFDB, const QString& usuario,
                                        const QString& senha) {
  if (arquivoLocalAusente(servidor, caminhoFDB)) return false;
  return contar(servidor + u'/' + porta, caminhoFDB, usuario, senha, SqlFotos).has_value();
}
