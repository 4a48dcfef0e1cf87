/*
 * Tests TTamaskelConexaoInstalada::Create, which works out the installed system from settings
 * files in the executable's folder. Instalacao writes those files into a temporary folder, then
 * calls Create with that folder, an executable path and default logins. The tests cover which ini
 * identifies which system, and check that the installer searches for the same ini names in the
 * same order. They also cover reading server, port and database folder, the QMRT backup and
 * exercise variants, the yearly NEK files and ExtrairPastaPai.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "comum/arquivos_teste.h"
#include "identity/descoberta.h"
#include "identity/logins.h"
#include "identity/variantes.h"

namespace {

using Arquivos = std::vector<std::pair<const char*, const char*>>;

// The executable's folder, with the settings files an installer left in it.
class Instalacao {
 public:
  // Each pair is a relative name, which may include subfolders, and its raw contents.
  explicit Instalacao(const Arquivos& arquivos = {}) {
    for (const auto& [nome, conteudo] : arquivos) escrever(QString::fromUtf8(nome), conteudo);
  }

  // By default the executable is "utilitario" in the same folder; a caller can pass another path,
  // such as one under a BackUp folder.
  std::shared_ptr<TTamaskelConexaoInstalada> descobrir(const char* caminhoExe = nullptr) const {
    return TTamaskelConexaoInstalada::Create(
        FPasta.path(),
        caminhoExe ? QString::fromUtf8(caminhoExe) : FPasta.filePath(QStringLiteral("utilitario")),
        TLoginsBanco());
  }

  QString caminho(const QString& nome) const {
    // Native separators match the form in which discovery stores the ini path.
    return QDir::toNativeSeparators(FPasta.filePath(nome));
  }

 private:
  void escrever(const QString& nome, const char* conteudo) const {
    const QString caminho = FPasta.filePath(nome);
    // An ASSERT in a void helper only leaves the helper: the test is marked failed but the
    // constructor goes on.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(caminho).path()));
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
  }

  QTemporaryDir FPasta;
};

// Several systems fall back to the current year, so expectations are built from it.
QString anoAtual() {
  return QString::number(QDate::currentDate().year());
}

// When both zevcon.ini and qmrt.ini are present, QMRT wins, so the catalogue order decides rather
// than the listing order. VUD.ini beside TAMASKEL_VUD_SERVER.ini means the health system, while
// vud.ini alone means the secretariat one. Config.ini counts only inside the files folder; no
// match leaves Outros with an empty ini path.
TEST(Descoberta, PrimeiroSistemaPelaOrdemComNomeEmQualquerCaixa) {
  const struct {
    Arquivos arquivos;
    TZEVTamaskelSistema sistema;
    const char* encontrado;
  } casos[] = {
      {{}, kvxOutros, ""},
      {{{"zevcon.ini", ""}, {"qmrt.ini", ""}}, kvxQMRT, "qmrt.ini"},
      {{{"VUD.ini", ""}, {"TAMASKEL_VUD_SERVER.ini", ""}}, kvxSaude, "TAMASKEL_VUD_SERVER.ini"},
      {{{"QMRT.INI", ""}}, kvxQMRT, "QMRT.INI"},
      {{{"vud.ini", ""}}, kvxSecretaria, "vud.ini"},
      {{{"Nekos.Ini", ""}, {"qen.ini", ""}}, kvxPregao, "Nekos.Ini"},
      {{{"FILES/Config.INI", ""}}, kvxVUDWeb, "FILES/Config.INI"},
      {{{"config.ini", ""}, {"files/outro.ini", ""}}, kvxOutros, ""},
  };
  for (const auto& caso : casos) {
    const Instalacao instalacao(caso.arquivos);
    SCOPED_TRACE(caso.encontrado);
    const auto conexao = instalacao.descobrir();
    EXPECT_EQ(conexao->GetSistema(), caso.sistema);
    EXPECT_EQ(conexao->GetInterno().sisTamaskel, caso.sistema);
    const QString encontrado = QString::fromUtf8(caso.encontrado);
    EXPECT_EQ(conexao->GetInterno().sArquivoIni,
              encontrado.isEmpty() ? QString() : instalacao.caminho(encontrado));
  }
}

// The Windows installer looks for a system's folder by the same ini files, in the same order.
TEST(InstaladorWindows, ProcuraOsMesmosArquivosIniQueADescoberta) {
  // Collects each quoted name from lines of the form `!insertmacro ${MACRO} "name"` in the
  // installer script; the order is compared too.
  static const QRegularExpression Linha(QStringLiteral("!insertmacro \\$\\{MACRO\\} \"([^\"]+)\""));
  QStringList doInstalador;
  const QString lista = QString::fromUtf8(LerArquivo(QStringLiteral(TMK_SISTEMAS_NSH)));
  for (auto achado = Linha.globalMatch(lista); achado.hasNext();)
    doInstalador << achado.next().captured(1);
  QStringList daDescoberta;
  for (const TArquivoIniSistema& sistema : ArquivosIniSistema())
    daDescoberta << sistema.nomeIni + QStringLiteral(".ini");
  EXPECT_EQ(doInstalador, daDescoberta);
}

TEST(Descoberta, SemSistemaUmaConexaoSimples) {
  const auto conexao = Instalacao().descobrir();
  EXPECT_EQ(conexao->GetSiglaSistema(), QStringLiteral("Outros"));
  EXPECT_EQ(conexao->GetServidorPorta(), QStringLiteral("localhost"));
  EXPECT_TRUE(conexao->GetArquivosFDB().isEmpty());
  // With no system found, the connection is its own instance.
  EXPECT_EQ(conexao->GetInstancia(), conexao.get());
}

TEST(Descoberta, ServidorPortaEPastaDasConfiguracoes) {
  const struct {
    const char* arquivo;
    const char* conteudo;
    const char* servidor;
    const char* porta;
    const char* pasta;
    const char* principal;
  } casos[] = {
      {"kol.ini", "[KOL]\nServidor=SRV/3050\nPORTACON=3051\nCaminho_Base_Dados=D:\\Dados\\\n",
       "srv", "3050", R"(D:\Dados\LUP_DADOS\)", R"(D:\Dados\LUP_DADOS\KOLDADOS.FDB)"},
      {"kol.ini", "[kol]\nservidor=Banco\nportacon=3051\n", "banco", "3051", R"(LUP_DADOS\)",
       R"(LUP_DADOS\KOLDADOS.FDB)"},
      {"VUD.ini", "[VUD]\nServidor=banco\nCaminho_Base_Dados=D:\\Tav\n", "banco", "3055",
       R"(D:\Tav\)", R"(D:\Tav\SECRETARIA.FDB)"},
      {"TAMASKEL_VUD_SERVER.ini", "[VUD]\nCaminho_Base_Dados=D:\\Vud\\\n", "localhost", "",
       R"(D:\Vud\DADOS\)", R"(D:\Vud\DADOS\HEM.FDB)"},
      {"zevcon.ini",
       "[ZEV]\nCaminho=D:\\Sistemas\\Dados\\ZEV.FDB\n[SERVIDOR]\nNOME=Banco\nPORTA=3052\n", "banco",
       "3052", R"(D:\Sistemas\Dados\)", R"(D:\Sistemas\Dados\ZEV.FDB)"},
      {"zevcon.ini", "[ZEV]\nCaminho=D:\\Sistemas\\Dados\\\n", "localhost", "", R"(D:\Sistemas\)",
       R"(D:\Sistemas\ZEV.FDB)"},
      {"files/config.ini", "[Conexao]\nDataBase=SRV/3050:D:\\Dados\\Saude.fdb\nPorta=1\n", "srv",
       "3050", R"(d:\dados\saude.fdb)", R"(d:\dados\saude.fdb)"},
      {"files/config.ini", "[Conexao]\nServidor=Banco\nPorta=3051\nDataBase=D:\\Dados\\Saude.fdb\n",
       "banco", "3051", R"(D:\Dados\Saude.fdb)", R"(D:\Dados\Saude.fdb)"},
      {"lorb.ini", "[LORB]\nServidor=\"   \"\nPorta=3053\nCaminho_Base_Dados=/srv/lorb\n",
       "localhost", "3053", "/srv/lorb/", "/srv/lorb/LORB.FDB"},
      {"tmkruv.ini", "\xff\xfe[RUV\n=\n\x01", "localhost", "", R"(BD\)", R"(BD\TAMASKEL_GM.FDB)"},
      {"qen.ini", "[QEN]\nServidor=srv/30501234\nPorta=1\nCaminho_Base_Dados=E:\\Q\n", "srv",
       "30501", R"(E:\Q\)", R"(E:\Q\QENTAMASKEL.FDB)"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.conteudo);
    const auto conexao = Instalacao(Arquivos{{caso.arquivo, caso.conteudo}}).descobrir();
    EXPECT_EQ(conexao->GetServidor(), QString::fromUtf8(caso.servidor));
    EXPECT_EQ(conexao->GetPorta(), QString::fromUtf8(caso.porta));
    EXPECT_EQ(conexao->GetCaminhoFDB(), QString::fromUtf8(caso.pasta));
    // ASSERT, because calling first() on an empty list must not be reached.
    ASSERT_FALSE(conexao->GetArquivosFDB().isEmpty());
    EXPECT_EQ(conexao->GetArquivosFDB().first().caminho, QString::fromUtf8(caso.principal));
  }
}

// Backup installations probe the server for the years it has; the others stay on one year.
TEST(Descoberta, ContabilidadeConformeOExecutavelEOAno) {
  const QString ano = anoAtual();
  const struct {
    const char* conteudo;
    const char* caminhoExe;
    bool backup;
    QString principal;
  } casos[] = {
      {"[QMRT]\nAno=2021\nCaminho_Base_Dados=D:\\Q\n", nullptr, false,
       QStringLiteral("D:\\Q\\ARQ2021\\QMRT2021.FDB")},
      {"[QMRT]\nAno=dois mil\nCaminho_Base_Dados=D:\\Q\n", nullptr, false,
       QStringLiteral("D:\\Q\\ARQ") + ano + QStringLiteral("\\QMRT") + ano + ".FDB"},
      {"[QMRT]\nAno=2021\nCaminho_Base_Dados=D:\\Q\n", "C:\\BackUp\\util.exe", true,
       QStringLiteral("D:\\Q\\ARQ") + ano + QStringLiteral("\\QMRT") + ano + ".FDB"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.conteudo);
    const auto conexao =
        Instalacao(Arquivos{{"qmrt.ini", caso.conteudo}}).descobrir(caso.caminhoExe);
    const ITamaskelConexao* identificada = conexao->GetConexaoIdentificada().get();
    EXPECT_EQ(dynamic_cast<const TTamaskelConexaoQMRT*>(identificada) != nullptr, caso.backup);
    EXPECT_EQ(dynamic_cast<const TTamaskelConexaoQMRTExercicio*>(identificada) != nullptr,
              !caso.backup);
    EXPECT_EQ(conexao->GetArquivosFDB().size(), caso.backup ? 1 : 5);
    EXPECT_EQ(conexao->GetArquivosFDB().first().caminho, caso.principal);
  }
}

TEST(Descoberta, PregaoNoAnoCorrente) {
  const auto conexao =
      Instalacao(Arquivos{{"NEKOS.ini", "[NEKOS]\nCaminho_Base_Dados=D:\\N\n"}}).descobrir();
  const QString ano = anoAtual();
  // The NEK abbreviation and its file name both carry the current year.
  EXPECT_EQ(conexao->GetSiglaSistema(), QStringLiteral("NEK ") + ano);
  EXPECT_EQ(conexao->GetArquivosFDB().first().caminho,
            QStringLiteral("D:\\N\\DADOS") + ano + QStringLiteral("\\NEKOS") + ano + ".FDB");
}

TEST(Descoberta, PastaPai) {
  const struct {
    const char* caminho;
    const char* pasta;
  } casos[] = {
      {"", ""},
      {R"(D:\Sistemas\Dados\ZEV.FDB)", R"(D:\Sistemas\Dados\)"},
      {R"(D:\Sistemas\Dados\)", R"(D:\Sistemas\)"},
      {"/srv/dados/zev.fdb", "/srv/dados/"},
      {"/srv/", "/"},
      {R"(D:\)", R"(D:\)"},
      {R"(\ZEV.FDB)", R"(\)"},
      {"ZEV.FDB", "ZEV.FDB"},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(ExtrairPastaPai(QString::fromUtf8(caso.caminho)), QString::fromUtf8(caso.pasta))
        << caso.caminho;
  }
}

}  // namespace
