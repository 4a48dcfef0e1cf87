/*
 * Reads who a client is from the installed system's main database and builds the client's folder
 * path on the server. LerDadosCliente picks the system's identity query, fills a fresh Firebird
 * connection from the descriptor, opens it with one retry for the administrator, runs the query
 * and turns the first row into TDadosCliente. Each query maps its system's own codes to
 * TTipoEntidade ordinals in SQL, so the columns cidade, uf and tipo are the contract between the
 * queries and lerLinha.
 */
#include "identity/dados_cliente.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "identity/banco.h"
#include "identity/cidade.h"
#include "identity/conexao.h"
#include "identity/conexao_banco.h"
#include "identity/logins.h"

namespace {

QString sqlEntidadeQMRT() {
  // The CASE turns the system's company type codes into TTipoEntidade ordinals; an unlisted code,
  // or a client with no matching company row, gives 0 (Outros).
  return QStringLiteral(
      "select c.cid as cidade, c.est as uf, case e.TIPO   when 1 then 1  when 2 then 2  when 3 "
      "then 22  when 4 then 17  when 5 then 18  when 6 then 7  when 7 then 13  when 8 then 3  "
      "when 9 then 19  when 11 then 20  else 0 end as tipo from cadcli c left join TABEMPRESA e "
      "on e.EMPRESA = c.EMPRESA");
}

QString sqlEntidadeZEV() {
  // first 1 with order by e.codigo keeps only the lowest-coded company matching the key's
  // identifier, so one row comes back even when several match.
  return QStringLiteral(
      "select first 1 e.cidade, e.uf, case e.tipo   when 1 then 1  when 2 then 2  when 3 then 3  "
      "when 4 then 4  when 5 then 5  when 6 then 6  when 7 then 7  when 8 then 8  when 9 then 9  "
      "when 10 then 10  when 11 then 11  when 14 then 12  when 19 then 13  when 23 then 14  when "
      "24 then 15  when 25 then 16  else 0 end as tipo from chave c left join empresa e on "
      "e.identificador = c.cnpj order by e.codigo");
}

// Opens the installed system's main database with the system's own login.
void CriarConexaoCliente(QSqlDatabase& banco, ITamaskelConexao& sistema) {
  const QList<TArquivoFDB>& arquivos = sistema.GetArquivosFDB();
  // The first entry is the main database; without it there is nothing to connect to.
  if (arquivos.isEmpty())
    throw Exception(QStringLiteral("Nenhum banco de dados do sistema %1 foi encontrado")
                        .arg(sistema.GetSiglaSistema()));
  TZevSetupSQLConnectionFirebird().setupConnection(banco, sistema.GetServidorPorta(),
                                                   arquivos.first().caminho);
  banco.setUserName(sistema.GetUsuario());
  banco.setPassword(sistema.GetSenha());
}

// An administrator login refused for its password gets one more try with Firebird's default.
void abrir(QSqlDatabase& banco, const QString& usuario, const QString& senhaAdministrador) {
  if (banco.open()) return;
  const QString erro = ErroAoAbrir(banco);
  // Only a SYSDBA login whose error text mentions the password is retried; if the retry fails, its
  // own error replaces the first one.
  if (usuario == QLatin1String("SYSDBA") && erro.contains(QLatin1String("password"))) {
    banco.setPassword(senhaAdministrador);
    if (banco.open()) return;
    throw Exception(banco.lastError().text());
  }
  throw Exception(erro);
}

QVariant coluna(const QSqlQuery& consulta, const char* nome) {
  const int indice = consulta.record().indexOf(QString::fromLatin1(nome));
  if (indice < 0)
    throw Exception(QStringLiteral("Coluna não encontrada: %1").arg(QString::fromLatin1(nome)));
  // With no current row the value is a null QVariant, not an error, so an empty result reaches
  // lerLinha as empty text and tipo 0.
  return consulta.isValid() ? consulta.value(indice) : QVariant();
}

// Blanks and control characters trimmed, ASCII letters upper case; path separators dropped so
// the state can never add a level to the client's folder.
QString normalizarUf(const QString& uf) {
  qsizetype inicio = 0;
  qsizetype fim = uf.size();
  while (inicio < fim && uf.at(inicio).unicode() <= u' ') ++inicio;
  while (fim > inicio && uf.at(fim - 1).unicode() <= u' ') --fim;
  QString resultado;
  for (QChar c : uf.mid(inicio, fim - inicio)) {
    if (c == u'/' || c == u'\\') continue;
    resultado.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c);
  }
  return resultado;
}

TDadosCliente lerLinha(const QSqlQuery& consulta) {
  TDadosCliente dados;
  dados.nomeCidadeOriginal = coluna(consulta, "cidade").toString();
  dados.uf = normalizarUf(coluna(consulta, "uf").toString());
  dados.tipo = tipoEntidadeDe(coluna(consulta, "tipo").toInt());
  dados.siglaTipoEntidade = SiglasTipoEntidade(dados.tipo);
  // Checked after normalising, so a state made only of blanks or separators counts as missing.
  if (dados.nomeCidadeOriginal.isEmpty() || dados.uf.isEmpty())
    throw ECadCliVazio(QStringLiteral("Não foi possível determinar a pasta do cliente"));
  dados.cidade = TFtpTamaskelUtil::FormataNomeCidade(dados.nomeCidadeOriginal);
  return dados;
}

}  // namespace

QString SQLDadosCliente(TZEVTamaskelSistema sistema) {
  switch (sistema) {
    case kvxQMRT:
      return sqlEntidadeQMRT();
    case kvxZEV:
      return sqlEntidadeZEV();
    case kvxKOL:
      return QStringLiteral(
          "select e.CIDADE_EMP as cidade, e.UF_EMP as uf, case when e.TPAGUA_EMP = '3' then 4 "
          "else 1 end as tipo from GR_CAD_EMPRESA e");
    case kvxSaude:
    case kvxVUDWeb:
      return QStringLiteral(
          "select municipio as cidade, estado as uf, cast(5 as integer) as tipo from "
          "dadosmunicipios");
    case kvxAssistenciaSocial:
      return QStringLiteral(
          "select municipio as cidade, estado as uf, cast(21 as integer) as tipo from cadcli");
    case kvxEnsino:
      return QStringLiteral(
          "select municipio as cidade, estado as uf, cast(6 as integer) as tipo from cliente");
    default:
      return {};
  }
}

TDadosCliente LerDadosCliente(ITamaskelConexao& sistema, const TLoginsBanco& logins) {
  const QString sql = SQLDadosCliente(sistema.GetSistema());
  TConexaoBanco conexao(QStringLiteral("QIBASE"));
  CriarConexaoCliente(conexao.banco(), sistema);
  // Checked only after the connection is filled, so a system without database files reports that
  // failure first; TConexaoBanco releases the connection when either one throws.
  if (sql.isEmpty())
    throw Exception(QStringLiteral("O sistema %1 não tem consulta dos dados do cliente")
                        .arg(sistema.GetSiglaSistema()));
  abrir(conexao.banco(), sistema.GetUsuario(), logins.senha(TGrupoLogin::AdministradorFirebird));
  QSqlQuery consulta(conexao.banco());
  consulta.setForwardOnly(true);
  if (!consulta.exec(sql)) throw Exception(consulta.lastError().text());
  // If the query returns no row, coluna yields nulls and lerLinha raises ECadCliVazio.
  consulta.next();
  return lerLinha(consulta);
}

QString PastaCliente(const TDadosCliente& dados, const QString& siglaSistema) {
  // For city SAO_PAULO, state SP, kind PM and system QMRT this gives
  // /cidades/SAO_PAULO-SP/PM/QMRT.
  return QStringLiteral("/cidades/%1-%2/%3/%4")
      .arg(dados.cidade, dados.uf, dados.siglaTipoEntidade, siglaSistema);
}
