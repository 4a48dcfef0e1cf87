/*
 * Builds the connection descriptor of each system. Each constructor fixes the system, its login
 * group and that group's user name. Each SetCaminhoFDB turns the folder into the system's list of
 * database files, marking each one as mandatory or optional. Fixed-name systems put the folder in
 * front of a stored name list, yearly systems build paths from the exercise year, and the
 * accounting descriptor asks the server which extra files exist. Passwords arrive only through
 * usarLogins. SetCaminhoFDB reads the separator, server and port as they are when it runs, so set
 * those first.
 */
#include "identity/variantes.h"

#include <QDate>
#include <QFileInfo>

#include "identity/banco.h"

namespace {

// With ano 2024 and barra "\" this gives "ARQ2024\".
QString pastaExercicio(qint64 ano, const QString& barra) {
  return QStringLiteral("ARQ") + QString::number(ano) + barra;
}

// With ano 2024 and barra "\" this gives "ARQ2024\QMRT2024.FDB".
QString arquivoExercicio(qint64 ano, const QString& barra) {
  return pastaExercicio(ano, barra) + QStringLiteral("QMRT") + QString::number(ano) +
         QStringLiteral(".FDB");
}

// With barra "\" this gives "FOTOS\QMRTFOTOS.FDB".
QString arquivoFotos(const QString& barra) {
  return QStringLiteral("FOTOS") + barra + QStringLiteral("QMRTFOTOS.FDB");
}

// The second field marks the file as optional; false means the file must be present.
TArquivoFDB obrigatorio(const QString& caminho) {
  return {caminho, false};
}
TArquivoFDB opcional(const QString& caminho) {
  return {caminho, true};
}

// The systems that keep a main database, SYSTEM.DAT and a photos database, all mandatory.
QList<TArquivoFDB> bancoSistemaEFotos(const QString& base) {
  return {obrigatorio(base + QStringLiteral(".FDB")), obrigatorio(QStringLiteral("SYSTEM.DAT")),
          obrigatorio(base + QStringLiteral("_FOTOS.FDB"))};
}

}  // namespace

// The user name depends only on the group. The password stays unset until usarLogins runs.
TTamaskelConexaoSistema::TTamaskelConexaoSistema(TZEVTamaskelSistema sistema, TGrupoLogin grupo,
                                                 qsizetype vagas)
    : FGrupo(grupo) {
  SetSistema(sistema);
  SetUsuario(UsuarioBanco(grupo));
  // These are empty placeholder entries; each SetCaminhoFDB override replaces them.
  arquivos().resize(vagas);
}

// The domain is kept so the accounting descriptor can pass it to the server when it asks about a
// year.
void TTamaskelConexaoSistema::usarLogins(const TLoginsBanco& logins) {
  SetSenha(logins.senha(FGrupo));
  FDominioFabricante = logins.dominioWindowsFabricante();
}

TTamaskelConexaoArquivosFixos::TTamaskelConexaoArquivosFixos(TZEVTamaskelSistema sistema,
                                                             TGrupoLogin grupo,
                                                             QList<TArquivoFDB> nomes)
    : TTamaskelConexaoSistema(sistema, grupo, nomes.size()), FNomes(std::move(nomes)) {}

void TTamaskelConexaoArquivosFixos::SetCaminhoFDB(const QString& valor) {
  // The folder is read back with GetCaminhoFDB rather than taken from valor, so the list uses
  // whatever form the base class stored.
  TTamaskelConexao::SetCaminhoFDB(valor);
  const QString pasta = GetCaminhoFDB();
  QList<TArquivoFDB>& lista = arquivos();
  // Clearing first drops the constructor's placeholder slots and the list from any earlier call,
  // so calling this again never duplicates entries.
  lista.clear();
  for (const TArquivoFDB& nome : FNomes) lista.append({pasta + nome.caminho, nome.opcional});
}

TTamaskelConexaoAnual::TTamaskelConexaoAnual(TZEVTamaskelSistema sistema, TGrupoLogin grupo,
                                             qsizetype vagas, quint32 exercicio)
    : TTamaskelConexaoSistema(sistema, grupo, vagas), FExercicio(exercicio) {}

// The five slots match the five entries that SetCaminhoFDB lists.
TTamaskelConexaoQMRTExercicio::TTamaskelConexaoQMRTExercicio(quint32 Exercicio)
    : TTamaskelConexaoAnual(kvxQMRT, TGrupoLogin::Contabil, 5, Exercicio) {}

void TTamaskelConexaoQMRTExercicio::SetCaminhoFDB(const QString& valor) {
  TTamaskelConexao::SetCaminhoFDB(valor);
  const QString pasta = GetCaminhoFDB();
  const QString barra = GetBarra();
  const QString sistema = QStringLiteral("SYSTEM.DAT");
  const qint64 ano = GetExercicio();
  // For ano 2024 the list is: ARQ2024\QMRT2024.FDB (mandatory), then ARQ2024\SYSTEM.DAT, the same
  // two files for 2025, and FOTOS\QMRTFOTOS.FDB, all four optional. Each path is prefixed with the
  // folder.
  arquivos() = {obrigatorio(pasta + arquivoExercicio(ano, barra)),
                opcional(pasta + pastaExercicio(ano, barra) + sistema),
                opcional(pasta + arquivoExercicio(ano + 1, barra)),
                opcional(pasta + pastaExercicio(ano + 1, barra) + sistema),
                opcional(pasta + arquivoFotos(barra))};
}

// There are no slots, because the list is built entirely in SetCaminhoFDB.
TTamaskelConexaoQMRT::TTamaskelConexaoQMRT()
    : TTamaskelConexaoSistema(kvxQMRT, TGrupoLogin::Contabil, 0) {}

void TTamaskelConexaoQMRT::SetCaminhoFDB(const QString& valor) {
  TTamaskelConexao::SetCaminhoFDB(valor);
  const QString pasta = GetCaminhoFDB();
  const QString barra = GetBarra();
  // The year comes from the clock, so the listed files change at the turn of the year; refresh
  // rebuilds the list.
  const int ano = QDate::currentDate().year();
  QList<TArquivoFDB>& lista = arquivos();
  // The current year is listed even when the server cannot be reached.
  lista = {obrigatorio(pasta + arquivoExercicio(ano, barra))};
  // Whether the other files exist only the server can tell; the port is asked once, since an
  // inactive one costs a connection timeout.
  if (!PortaAtiva()) return;
  const QString fotos = pasta + arquivoFotos(barra);
  if (TemFotos(fotos)) lista.append(opcional(fotos));
  // The previous year is checked with verificaLog true and the next year with false.
  if (TemExercicio(ano - 1, true)) lista.append(opcional(pasta + arquivoExercicio(ano - 1, barra)));
  if (TemExercicio(ano + 1, false))
    lista.append(opcional(pasta + arquivoExercicio(ano + 1, barra)));
}

bool TTamaskelConexaoQMRT::PortaAtiva() {
  return TZEVExisteConexaoQMRT::isPortaAtiva(GetServidor(), GetPorta());
}

// The file checked has the same path that SetCaminhoFDB lists for that year.
bool TTamaskelConexaoQMRT::TemExercicio(int ano, bool verificaLog) {
  return TZEVExisteConexaoQMRT::existeExercicio(
      GetServidor(), GetPorta(), GetCaminhoFDB() + arquivoExercicio(ano, GetBarra()), GetUsuario(),
      GetSenha(), verificaLog, dominioFabricante());
}

bool TTamaskelConexaoQMRT::TemFotos(const QString& caminho) {
  return TZEVExisteConexaoQMRT::existeFotos(GetServidor(), GetPorta(), caminho, GetUsuario(),
                                            GetSenha());
}

TTamaskelConexaoZEV::TTamaskelConexaoZEV()
    : TTamaskelConexaoArquivosFixos(kvxZEV, TGrupoLogin::Folha,
                                    {obrigatorio(QStringLiteral("ZEV.FDB"))}) {}

TTamaskelConexaoKOL::TTamaskelConexaoKOL()
    : TTamaskelConexaoArquivosFixos(kvxKOL, TGrupoLogin::Receita,
                                    {obrigatorio(QStringLiteral("KOLDADOS.FDB"))}) {}

void TTamaskelConexaoKOL::SetCaminhoFDB(const QString& valor) {
  // The base call runs first, so the attachments file comes after KOLDADOS.FDB in the list.
  TTamaskelConexaoArquivosFixos::SetCaminhoFDB(valor);
  const QString anexos = GetCaminhoFDB() + QStringLiteral("KOLARQUIVOS.FDB");
  // This checks the local file system, not the server, so it depends on the folder being reachable
  // from this machine.
  if (QFileInfo(anexos).isFile()) arquivos().append(opcional(anexos));
}

TTamaskelConexaoSaude::TTamaskelConexaoSaude()
    : TTamaskelConexaoArquivosFixos(kvxSaude, TGrupoLogin::Contabil,
                                    bancoSistemaEFotos(QStringLiteral("HEM"))) {}

TTamaskelConexaoPEX::TTamaskelConexaoPEX()
    : TTamaskelConexaoArquivosFixos(kvxAssistenciaSocial, TGrupoLogin::Contabil,
                                    bancoSistemaEFotos(QStringLiteral("PEX"))) {}

TTamaskelConexaoTAV::TTamaskelConexaoTAV()
    : TTamaskelConexaoArquivosFixos(kvxSecretaria, TGrupoLogin::AdministradorFirebird,
                                    {obrigatorio(QStringLiteral("SECRETARIA.FDB"))}) {}

TTamaskelConexaoWIB::TTamaskelConexaoWIB()
    : TTamaskelConexaoArquivosFixos(kvxBiblioteca, TGrupoLogin::AdministradorFirebird,
                                    bancoSistemaEFotos(QStringLiteral("WIB"))) {}

TTamaskelConexaoDUR::TTamaskelConexaoDUR()
    : TTamaskelConexaoArquivosFixos(kvxEnsino, TGrupoLogin::Contabil,
                                    bancoSistemaEFotos(QStringLiteral("DUR"))) {}

// The single slot is replaced by the one yearly file.
TTamaskelConexaoNEK::TTamaskelConexaoNEK(quint32 Exercicio)
    : TTamaskelConexaoAnual(kvxPregao, TGrupoLogin::AdministradorFirebird, 1, Exercicio) {}

QString TTamaskelConexaoNEK::GetSiglaSistema() {
  // The exercise year follows a space, so a base sigla S with year 2024 becomes "S 2024".
  return TTamaskelConexao::GetSiglaSistema() + u' ' + QString::number(GetExercicio());
}

void TTamaskelConexaoNEK::SetCaminhoFDB(const QString& valor) {
  TTamaskelConexao::SetCaminhoFDB(valor);
  const QString ano = QString::number(GetExercicio());
  // With year 2024 and barra "\" this gives folder + "DADOS2024\NEKOS2024.FDB".
  arquivos() = {obrigatorio(GetCaminhoFDB() + QStringLiteral("DADOS") + ano + GetBarra() +
                            QStringLiteral("NEKOS") + ano + QStringLiteral(".FDB"))};
}

TTamaskelConexaoLORB::TTamaskelConexaoLORB()
    : TTamaskelConexaoArquivosFixos(kvxControleInterno, TGrupoLogin::AdministradorFirebird,
                                    {obrigatorio(QStringLiteral("LORB.FDB"))}) {}

TTamaskelConexaoQEN::TTamaskelConexaoQEN()
    : TTamaskelConexaoArquivosFixos(kvxQEN, TGrupoLogin::AdministradorFirebird,
                                    {obrigatorio(QStringLiteral("QENTAMASKEL.FDB"))}) {}

TTamaskelConexaoRUV::TTamaskelConexaoRUV()
    : TTamaskelConexaoArquivosFixos(kvxRUV, TGrupoLogin::AdministradorFirebird,
                                    {obrigatorio(QStringLiteral("TAMASKEL_GM.FDB"))}) {}

TTamaskelConexaoVUDWEB::TTamaskelConexaoVUDWEB()
    : TTamaskelConexaoSistema(kvxVUDWeb, TGrupoLogin::Contabil, 1) {}

void TTamaskelConexaoVUDWEB::SetCaminhoFDB(const QString& valor) {
  TTamaskelConexao::SetCaminhoFDB(valor);
  const QString caminho = GetCaminhoFDB();
  // The match ignores case. "C:\BASE\pex.fdb" is kept as it is; "C:\BASE\" becomes
  // "C:\BASE\PEX.FDB".
  const bool nomeiaArquivo = caminho.toUpper().contains(QStringLiteral("FDB"));
  arquivos() = {obrigatorio(nomeiaArquivo ? caminho : caminho + QStringLiteral("PEX.FDB"))};
}
