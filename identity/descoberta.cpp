/*
 * Finds which of the maker's systems is installed beside the program and builds its connection
 * descriptor from that system's ini file. TTamaskelConexaoInstalada::Create asks Detectar for the
 * first table entry whose ini exists under the program folder; montar then runs that entry's
 * builder on the parsed file, and separarServidorPorta finally splits off a port written after the
 * host. The ArquivosIniSistema table fixes both the search order and, for each system, the
 * section, keys and folder suffix read; systems with unusual layouts have hand-written builders.
 * Every descriptor receives the logins before it is filled.
 */
#include "identity/descoberta.h"

#include <QDate>
#include <QDir>
#include <algorithm>

#include "identity/variantes.h"
#include "settings/arquivo_ini.h"
#include "support/excecoes.h"

namespace {

// The keys most systems keep in their own section.
struct Leitura {
  QStringView secao{};
  QStringView chavePorta{};  // empty: the system has no port setting
  QStringView portaPadrao{};
  // The key most systems use for the database folder; montarVUDWeb reads DataBase instead.
  QStringView chaveCaminho = u"Caminho_Base_Dados";
  QStringView sufixo{};  // appended to the folder as written
};

// The server defaults to localhost and the port is read only when a port key is given; the suffix
// is joined before SetCaminhoFDB, which then adds the separator to the combined path.
void ler(TTamaskelConexao& conexao, const TArquivoIni& ini, const Leitura& leitura) {
  const QString secao = leitura.secao.toString();
  conexao.SetServidor(ini.lerTexto(secao, QStringLiteral("Servidor"), QStringLiteral("localhost")));
  if (!leitura.chavePorta.isEmpty()) {
    conexao.SetPorta(
        ini.lerTexto(secao, leitura.chavePorta.toString(), leitura.portaPadrao.toString()));
  }
  conexao.SetCaminhoFDB(ini.lerTexto(secao, leitura.chaveCaminho.toString()) +
                        leitura.sufixo.toString());
}

// A descriptor with the installation's logins, before anything asks its server.
template <class T, class... Argumentos>
std::shared_ptr<T> novo(const TLoginsBanco& logins, Argumentos&&... argumentos) {
  auto conexao = std::make_shared<T>(std::forward<Argumentos>(argumentos)...);
  conexao->usarLogins(logins);
  return conexao;
}

template <class T>
TArquivoIniSistema::Montador padrao(Leitura leitura) {
  // The lambda keeps its own copy of the Leitura; its QStringViews point at string literals, which
  // live for the whole program.
  return [leitura](const TArquivoIni& ini, const QString&, const TLoginsBanco& logins) {
    auto conexao = novo<T>(logins);
    ler(*conexao, ini, leitura);
    return conexao;
  };
}

int anoAtual() {
  return QDate::currentDate().year();
}

// Backup installations list whatever years the server has; the others work on one year.
std::shared_ptr<TTamaskelConexao> montarQMRT(const TArquivoIni& ini, const QString& caminhoExe,
                                             const TLoginsBanco& logins) {
  std::shared_ptr<TTamaskelConexao> conexao;
  // Any executable path containing "backup", in any letter case, selects the descriptor without a
  // fixed year.
  if (caminhoExe.contains(QStringLiteral("backup"), Qt::CaseInsensitive)) {
    conexao = novo<TTamaskelConexaoQMRT>(logins);
  } else {
    const int ano = ini.lerInteiro(QStringLiteral("QMRT"), QStringLiteral("Ano"), anoAtual());
    // A missing key gives the current year, and zero or a negative value falls back to it as well.
    conexao = novo<TTamaskelConexaoQMRTExercicio>(logins, ano > 0 ? ano : anoAtual());
  }
  ler(*conexao, ini, {.secao = u"QMRT"});
  return conexao;
}

std::shared_ptr<TTamaskelConexao> montarNEK(const TArquivoIni& ini, const QString&,
                                            const TLoginsBanco& logins) {
  auto conexao = novo<TTamaskelConexaoNEK>(logins, anoAtual());
  ler(*conexao, ini, {.secao = u"NEKOS"});
  return conexao;
}

// The payroll setting names the database file; the descriptor wants its folder.
std::shared_ptr<TTamaskelConexao> montarZEV(const TArquivoIni& ini, const QString&,
                                            const TLoginsBanco& logins) {
  auto conexao = novo<TTamaskelConexaoZEV>(logins);
  const QString servidor = QStringLiteral("SERVIDOR");
  // The file path becomes its folder: "C:\Sis\ZEV.FDB" gives "C:\Sis\"; server and port come from
  // a separate SERVIDOR section.
  conexao->SetCaminhoFDB(
      ExtrairPastaPai(ini.lerTexto(QStringLiteral("ZEV"), QStringLiteral("Caminho"))));
  conexao->SetServidor(ini.lerTexto(servidor, QStringLiteral("NOME"), QStringLiteral("localhost")));
  conexao->SetPorta(ini.lerTexto(servidor, QStringLiteral("PORTA")));
  return conexao;
}

// DataBase holds either a full "host/port:path" address or only the path, with host and port in
// keys of their own.
std::shared_ptr<TTamaskelConexao> montarVUDWeb(const TArquivoIni& ini, const QString&,
                                               const TLoginsBanco& logins) {
  auto conexao = novo<TTamaskelConexaoVUDWEB>(logins);
  const Leitura leitura{.secao = u"Conexao", .chavePorta = u"Porta", .chaveCaminho = u"DataBase"};
  // Through the descriptor, so the address is normalised as any host name is.
  conexao->SetServidor(ini.lerTexto(leitura.secao.toString(), leitura.chaveCaminho.toString()));
  const QString endereco = conexao->GetServidor();
  const qsizetype barra = endereco.indexOf(u'/');
  if (barra < 0) {
    ler(*conexao, ini, leitura);
    return conexao;
  }
  const qsizetype doisPontos = endereco.indexOf(u':');
  // "srv/3050:c:\dados\x.fdb" gives server "srv", path "c:\dados\x.fdb" and port "3050", since the
  // five characters after the slash are "3050:" and the colon is removed.
  conexao->SetServidor(endereco.left(barra));
  conexao->SetCaminhoFDB(doisPontos < 0 ? endereco : endereco.mid(doisPontos + 1));
  conexao->SetPorta(endereco.mid(barra + 1, 5).remove(u':'));
  return conexao;
}

const TArquivoIniSistema* sistemaDe(TZEVTamaskelSistema sistema) {
  const QList<TArquivoIniSistema>& tabela = ArquivosIniSistema();
  const auto it = std::find_if(tabela.begin(), tabela.end(), [sistema](const auto& entrada) {
    return entrada.sistema == sistema;
  });
  // Points into the static table, so it stays valid; null when the system has no ini entry.
  return it == tabela.end() ? nullptr : &*it;
}

// The entry of the folder with this name in any letter case; an exact match wins, so the choice
// among several spellings is the same everywhere.
QString entradaSemCaixa(const QString& pasta, const QString& nome, QDir::Filters tipo) {
  const QDir dir(pasta);
  // Hidden entries are listed too, so a hidden ini or folder is still found.
  const QStringList nomes = dir.entryList(tipo | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  if (nomes.contains(nome)) return dir.filePath(nome);
  const auto it = std::find_if(nomes.begin(), nomes.end(), [&nome](const QString& candidato) {
    return candidato.compare(nome, Qt::CaseInsensitive) == 0;
  });
  return it == nomes.end() ? QString() : dir.filePath(*it);
}

QString localizarIni(const QString& pastaExe, const QString& nomeIni) {
  // Backslashes in nomeIni mark subfolders: "files\config" walks into a folder named files and
  // then looks for config.ini, each step in any letter case; a level that is not found empties the
  // path and stops the walk.
  const QStringList partes = nomeIni.split(u'\\');
  QString caminho = pastaExe;
  for (qsizetype i = 0; i < partes.size() && !caminho.isEmpty(); ++i) {
    const bool arquivo = i == partes.size() - 1;
    caminho = arquivo ? entradaSemCaixa(caminho, partes[i] + QStringLiteral(".ini"), QDir::Files)
                      : entradaSemCaixa(caminho, partes[i], QDir::Dirs);
  }
  // An empty path stays empty, which Detectar takes as "not installed".
  return QDir::toNativeSeparators(caminho);
}

// A file that cannot be read counts as one without keys: every setting takes its default.
TArquivoIni abrirIni(const QString& caminho) {
  try {
    return TArquivoIni(caminho);
  } catch (const EUserException&) {
    return TArquivoIni(QString());
  }
}

std::shared_ptr<TTamaskelConexao> montar(const TTamaskelInterno& interno, const QString& caminhoExe,
                                         const TLoginsBanco& logins) {
  const TArquivoIniSistema* sistema = sistemaDe(interno.sisTamaskel);
  // A system with no table entry gets the plain descriptor, with every setting empty.
  if (sistema == nullptr) return std::make_shared<TTamaskelConexao>();
  return sistema->montar(abrirIni(interno.sArquivoIni), caminhoExe, logins);
}

bool soBrancos(const QString& texto) {
  // True for an empty text too, so an empty server becomes localhost.
  return std::all_of(texto.begin(), texto.end(),
                     [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; });
}

// Any setting may carry the port after the host ("srv/3050"); that one wins.
void separarServidorPorta(ITamaskelConexao& conexao) {
  const QString servidor = conexao.GetServidor();
  const qsizetype barra = servidor.indexOf(u'/');
  if (barra >= 0) {
    conexao.SetServidor(servidor.left(barra));
    // At most five characters are kept after the slash: "srv/3050" gives server "srv" and port
    // "3050", replacing any port read before.
    conexao.SetPorta(servidor.mid(barra + 1, 5));
  } else if (soBrancos(servidor)) {
    conexao.SetServidor(QStringLiteral("localhost"));
  }
}

}  // namespace

TTamaskelInterno TTamaskelInterno::Detectar(const QString& pastaExe) {
  // Table order decides: when several ini files exist, the first entry in the table wins.
  for (const TArquivoIniSistema& sistema : ArquivosIniSistema()) {
    const QString arquivo = localizarIni(pastaExe, sistema.nomeIni);
    if (!arquivo.isEmpty()) return {sistema.sistema, arquivo};
  }
  return {};
}

const QList<TArquivoIniSistema>& ArquivosIniSistema() {
  // Built once on first use; the same section name can serve two entries (VUD), because the ini
  // file name is what tells them apart.
  static const QList<TArquivoIniSistema> tabela{
      {kvxQMRT, QStringLiteral("qmrt"), montarQMRT},
      {kvxZEV, QStringLiteral("zevcon"), montarZEV},
      {kvxKOL, QStringLiteral("kol"),
       padrao<TTamaskelConexaoKOL>(
           {.secao = u"KOL", .chavePorta = u"PORTACON", .sufixo = u"LUP_DADOS\\"})},
      {kvxSaude, QStringLiteral("TAMASKEL_VUD_SERVER"),
       padrao<TTamaskelConexaoSaude>({.secao = u"VUD", .sufixo = u"DADOS\\"})},
      {kvxAssistenciaSocial, QStringLiteral("TAMASKEL_PEX_SERVER"),
       padrao<TTamaskelConexaoPEX>({.secao = u"PEX", .sufixo = u"DADOS\\"})},
      {kvxSecretaria, QStringLiteral("VUD"),
       padrao<TTamaskelConexaoTAV>(
           {.secao = u"VUD", .chavePorta = u"Porta", .portaPadrao = u"3055"})},
      {kvxControleInterno, QStringLiteral("lorb"),
       padrao<TTamaskelConexaoLORB>({.secao = u"LORB", .chavePorta = u"Porta"})},
      {kvxPregao, QStringLiteral("NEKOS"), montarNEK},
      {kvxBiblioteca, QStringLiteral("TAMASKEL_WIB_SERVER"),
       padrao<TTamaskelConexaoWIB>({.secao = u"WIB", .sufixo = u"DADOS\\"})},
      {kvxEnsino, QStringLiteral("TAMASKEL_DURD_SERVER"),
       padrao<TTamaskelConexaoDUR>({.secao = u"DUR", .sufixo = u"DADOS\\"})},
      {kvxQEN, QStringLiteral("qen"),
       padrao<TTamaskelConexaoQEN>({.secao = u"QEN", .chavePorta = u"Porta"})},
      {kvxRUV, QStringLiteral("tmkruv"),
       padrao<TTamaskelConexaoRUV>({.secao = u"RUV", .chavePorta = u"Porta", .sufixo = u"BD\\"})},
      {kvxVUDWeb, QStringLiteral("files\\config"), montarVUDWeb},
  };
  return tabela;
}

QString ExtrairPastaPai(const QString& caminho) {
  if (caminho.isEmpty()) return {};
  // The separator is chosen as SetCaminhoFDB chooses it, and a trailing one is skipped: "C:\a\b\"
  // gives "C:\a\"; a path without an inner separator comes back whole.
  const QChar barra = caminho.contains(u'/') ? u'/' : u'\\';
  const qsizetype fim = caminho.size() - (caminho.endsWith(barra) ? 1 : 0);
  const qsizetype posicao = fim > 0 ? caminho.lastIndexOf(barra, fim - 1) : -1;
  return posicao < 0 ? caminho : caminho.left(posicao + 1);
}

std::shared_ptr<TTamaskelConexaoInstalada> TTamaskelConexaoInstalada::Create(
    const QString& pastaExe, const QString& caminhoExe, const TLoginsBanco& logins) {
  TTamaskelInterno interno = TTamaskelInterno::Detectar(pastaExe);
  std::shared_ptr<TTamaskelConexao> conexao = montar(interno, caminhoExe, logins);
  // Runs after every builder, so the host/port split applies whichever system was found.
  separarServidorPorta(*conexao);
  return std::shared_ptr<TTamaskelConexaoInstalada>(
      new TTamaskelConexaoInstalada(std::move(interno), std::move(conexao)));
}

TTamaskelConexaoInstalada::TTamaskelConexaoInstalada(
    TTamaskelInterno interno, std::shared_ptr<ITamaskelConexao> conexaoIdentificada)
    : FInterno(std::move(interno)), FConexaoIdentificada(std::move(conexaoIdentificada)) {}
