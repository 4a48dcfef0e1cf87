#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "identity/variantes.h"
#include "settings/arquivo_ini.h"
#include "settings/implantacao.h"

namespace {

using Lista = std::vector<std::pair<std::string, bool>>;
constexpr bool M = false;  // mandatory
constexpr bool O = true;   // optional

Lista arquivos(ITamaskelConexao& conexao) {
  Lista lista;
  for (const TArquivoFDB& arquivo : conexao.GetArquivosFDB())
    lista.emplace_back(arquivo.caminho.toStdString(), arquivo.opcional);
  return lista;
}

template <class T, class... Args>
std::function<std::shared_ptr<TTamaskelConexao>()> criar(Args... args) {
  return [=] { return std::make_shared<T>(args...); };
}

// A deployment file with a password of its own for each login.
TLoginsBanco LoginsDeTeste() {
  const QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("FTPTamaskel.deploy"));
  TArquivoIni ini(caminho);
  for (const char* chave : {"SenhaContabil", "SenhaFolha", "SenhaReceita", "SenhaSYSDBA"})
    ini.gravarTexto(QStringLiteral("BANCO"), QString::fromLatin1(chave),
                    QStringLiteral("senha de ") + QString::fromLatin1(chave));
  return TLoginsBanco(TImplantacao(caminho));
}

struct Caso {
  const char* nome;
  std::function<std::shared_ptr<TTamaskelConexao>()> criar;
  TZEVTamaskelSistema sistema;
  TGrupoLogin grupo;
  qsizetype vagas;
  const char* pasta;
  Lista esperados;
};

TEST(Variantes, SistemaLoginEArquivosDaPasta) {
  const Caso casos[] = {
      {"QMRTExercicio",
       criar<TTamaskelConexaoQMRTExercicio>(2023u),
       kvxQMRT,
       TGrupoLogin::Contabil,
       5,
       R"(D:\Dados)",
       {{R"(D:\Dados\ARQ2023\QMRT2023.FDB)", M},
        {R"(D:\Dados\ARQ2023\SYSTEM.DAT)", O},
        {R"(D:\Dados\ARQ2024\QMRT2024.FDB)", O},
        {R"(D:\Dados\ARQ2024\SYSTEM.DAT)", O},
        {R"(D:\Dados\FOTOS\QMRTFOTOS.FDB)", O}}},
      {"QMRTExercicio /",
       criar<TTamaskelConexaoQMRTExercicio>(2023u),
       kvxQMRT,
       TGrupoLogin::Contabil,
       5,
       "/srv/dados",
       {{"/srv/dados/ARQ2023/QMRT2023.FDB", M},
        {"/srv/dados/ARQ2023/SYSTEM.DAT", O},
        {"/srv/dados/ARQ2024/QMRT2024.FDB", O},
        {"/srv/dados/ARQ2024/SYSTEM.DAT", O},
        {"/srv/dados/FOTOS/QMRTFOTOS.FDB", O}}},
      {"ZEV",
       criar<TTamaskelConexaoZEV>(),
       kvxZEV,
       TGrupoLogin::Folha,
       1,
       R"(D:\Dados\)",
       {{R"(D:\Dados\ZEV.FDB)", M}}},
      {"KOL",
       criar<TTamaskelConexaoKOL>(),
       kvxKOL,
       TGrupoLogin::Receita,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\KOLDADOS.FDB)", M}}},
      {"Saude",
       criar<TTamaskelConexaoSaude>(),
       kvxSaude,
       TGrupoLogin::Contabil,
       3,
       R"(D:\Dados)",
       {{R"(D:\Dados\HEM.FDB)", M},
        {R"(D:\Dados\SYSTEM.DAT)", M},
        {R"(D:\Dados\HEM_FOTOS.FDB)", M}}},
      {"PEX",
       criar<TTamaskelConexaoPEX>(),
       kvxAssistenciaSocial,
       TGrupoLogin::Contabil,
       3,
       "/srv/pex",
       {{"/srv/pex/PEX.FDB", M}, {"/srv/pex/SYSTEM.DAT", M}, {"/srv/pex/PEX_FOTOS.FDB", M}}},
      {"TAV",
       criar<TTamaskelConexaoTAV>(),
       kvxSecretaria,
       TGrupoLogin::AdministradorFirebird,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\SECRETARIA.FDB)", M}}},
      {"WIB",
       criar<TTamaskelConexaoWIB>(),
       kvxBiblioteca,
       TGrupoLogin::AdministradorFirebird,
       3,
       R"(D:\Dados)",
       {{R"(D:\Dados\WIB.FDB)", M},
        {R"(D:\Dados\SYSTEM.DAT)", M},
        {R"(D:\Dados\WIB_FOTOS.FDB)", M}}},
      {"DUR",
       criar<TTamaskelConexaoDUR>(),
       kvxEnsino,
       TGrupoLogin::Contabil,
       3,
       R"(D:\Dados)",
       {{R"(D:\Dados\DUR.FDB)", M},
        {R"(D:\Dados\SYSTEM.DAT)", M},
        {R"(D:\Dados\DUR_FOTOS.FDB)", M}}},
      {"NEK",
       criar<TTamaskelConexaoNEK>(2025u),
       kvxPregao,
       TGrupoLogin::AdministradorFirebird,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\DADOS2025\NEKOS2025.FDB)", M}}},
      {"LORB",
       criar<TTamaskelConexaoLORB>(),
       kvxControleInterno,
       TGrupoLogin::AdministradorFirebird,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\LORB.FDB)", M}}},
      {"QEN",
       criar<TTamaskelConexaoQEN>(),
       kvxQEN,
       TGrupoLogin::AdministradorFirebird,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\QENTAMASKEL.FDB)", M}}},
      {"RUV",
       criar<TTamaskelConexaoRUV>(),
       kvxRUV,
       TGrupoLogin::AdministradorFirebird,
       1,
       R"(D:\Dados)",
       {{R"(D:\Dados\TAMASKEL_GM.FDB)", M}}},
      {"VUDWEB arquivo",
       criar<TTamaskelConexaoVUDWEB>(),
       kvxVUDWeb,
       TGrupoLogin::Contabil,
       1,
       R"(D:\Base\saude.fdb)",
       {{R"(D:\Base\saude.fdb)", M}}},
      {"VUDWEB pasta",
       criar<TTamaskelConexaoVUDWEB>(),
       kvxVUDWeb,
       TGrupoLogin::Contabil,
       1,
       R"(D:\Base)",
       {{R"(D:\Base\PEX.FDB)", M}}},
      {"VUDWEB pasta com FDB no nome",
       criar<TTamaskelConexaoVUDWEB>(),
       kvxVUDWeb,
       TGrupoLogin::Contabil,
       1,
       R"(D:\FDBS)",
       {{R"(D:\FDBS\)", M}}},
  };
  const TLoginsBanco logins = LoginsDeTeste();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const std::shared_ptr<TTamaskelConexao> conexao = caso.criar();
    conexao->usarLogins(logins);
    EXPECT_EQ(conexao->GetSistema(), caso.sistema);
    EXPECT_EQ(conexao->GetUsuario(), UsuarioBanco(caso.grupo));
    EXPECT_FALSE(conexao->GetSenha().isEmpty());
    EXPECT_EQ(conexao->GetSenha(), logins.senha(caso.grupo));
    EXPECT_EQ(arquivos(*conexao), Lista(caso.vagas, {"", M}));
    conexao->SetCaminhoFDB(QString::fromUtf8(caso.pasta));
    EXPECT_EQ(arquivos(*conexao), caso.esperados);
  }
}

TEST(Variantes, ExercicioNaSigla) {
  TTamaskelConexaoNEK nek(2025);
  EXPECT_EQ(nek.GetExercicio(), 2025u);
  EXPECT_EQ(nek.GetSiglaSistema(), QStringLiteral("NEK 2025"));
  EXPECT_EQ(TTamaskelConexaoQMRTExercicio(2023).GetSiglaSistema(), QStringLiteral("QMRT"));
}

// The attachments database is listed while it exists, however often the folder is set.
TEST(Variantes, KolListaAnexosSoQuandoExistem) {
  const QTemporaryDir pasta;
  const QString dados = pasta.filePath(QStringLiteral("KOLDADOS.FDB"));
  const QString anexos = pasta.filePath(QStringLiteral("KOLARQUIVOS.FDB"));
  TTamaskelConexaoKOL kol;
  const auto definir = [&] {
    kol.SetCaminhoFDB(pasta.path());
    return arquivos(kol);
  };
  EXPECT_EQ(definir(), Lista({{dados.toStdString(), M}}));
  QFile arquivo(anexos);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.close();
  const Lista comAnexos{{dados.toStdString(), M}, {anexos.toStdString(), O}};
  EXPECT_EQ(definir(), comAnexos);
  EXPECT_EQ(definir(), comAnexos);
  ASSERT_TRUE(QFile::remove(anexos));
  EXPECT_EQ(definir(), Lista({{dados.toStdString(), M}}));
}

// Without a port nothing is asked of the server: only the current year is listed.
TEST(Variantes, QmrtSemPortaListaSoOAnoCorrente) {
  const QString ano = QString::number(QDate::currentDate().year());
  const std::string esperado =
      (QStringLiteral("D:\\Dados\\ARQ") + ano + QStringLiteral("\\QMRT") + ano + ".FDB")
          .toStdString();
  TTamaskelConexaoQMRT qmrt;
  EXPECT_EQ(qmrt.GetSistema(), kvxQMRT);
  EXPECT_EQ(qmrt.GetUsuario(), UsuarioBanco(TGrupoLogin::Contabil));
  EXPECT_TRUE(qmrt.GetArquivosFDB().isEmpty());
  qmrt.SetCaminhoFDB(QStringLiteral("D:\\Dados"));
  EXPECT_EQ(arquivos(qmrt), Lista({{esperado, M}}));
  qmrt.refresh(QStringLiteral("D:\\Dados\\"));
  EXPECT_EQ(arquivos(qmrt), Lista({{esperado, M}}));
}

}  // namespace
