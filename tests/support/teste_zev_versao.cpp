/*
 * Checks TZEVVersao, a second version formatter with its own static phase and extra number. Its
 * full version puts the extra number before the phase, and a file without a record gives five zero
 * items. Its OS classification tells workstation and server editions of Windows NT apart.
 * checkVersoes compares two version strings item by item as integers. Before each test, the
 * fixture resets the phase to NO_VERSION and the extra number to 0.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSysInfo>
#include <QTemporaryDir>

#include "support/versao.h"
#include "support/zev_versao.h"

namespace {

using F = TZEVVersaoFase;
using S = TZEVVersaoSO;

const QString VersaoProjeto = QStringLiteral(TMK_VERSAO_PROJETO);

class TesteZEVVersao : public ::testing::Test {
 protected:
  void SetUp() override {
    TZEVVersao::SetFase(F::NO_VERSION);
    TZEVVersao::SetZevdef(0);
  }
};

TEST_F(TesteZEVVersao, VersaoCompletaPoeNumeroExtraAntesDaFase) {
  // The table traces the rule. A non-zero extra number is joined to the version with a dot, and
  // then the phase follows after a slash, so RELEASE with 7 gives ".7/R". NO_VERSION adds no
  // phase, and an extra number of 0 adds nothing.
  const struct {
    F fase;
    quint32 extra;
    QString sufixo;
  } casos[] = {
      {F::NO_VERSION, 0, ""}, {F::NO_VERSION, 7, ".7"}, {F::ALFA, 0, "/A"},
      {F::BETA, 0, "/B"},     {F::RELEASE, 7, ".7/R"},  {F::RELEASE_CANDIDATE, 3, ".3/RC"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.sufixo.toStdString());
    TZEVVersao::SetFase(caso.fase);
    TZEVVersao::SetZevdef(caso.extra);
    EXPECT_EQ(TZEVVersao::GetFase(), caso.fase);
    EXPECT_EQ(TZEVVersao::GetFullVersion(QCoreApplication::applicationFilePath()),
              VersaoProjeto + caso.sufixo);
  }
}

TEST_F(TesteZEVVersao, ArquivoSemVersaoTemCincoZerosNaVersaoCompleta) {
  // RELEASE is set to show that the missing file gets no phase suffix. GetFullVersion gives one
  // zero item more than GetVersion.
  TZEVVersao::SetFase(F::RELEASE);
  const QTemporaryDir pasta;
  const QString inexistente = pasta.filePath(QStringLiteral("nada.exe"));
  EXPECT_EQ(TZEVVersao::GetFullVersion(inexistente), "0.0.0.0.0");
  EXPECT_EQ(TZEVVersao::GetVersion(inexistente), "0.0.0.0");
}

// Each class gets a different phase and extra number, and reading both shows that neither sees the
// other's state. Both report the same release number for the running program.
TEST_F(TesteZEVVersao, EstadoSeparadoDoDeTVersao) {
  TVersao::SetFase(BETA);
  TVersao::SeTdef(0);
  TZEVVersao::SetFase(F::RELEASE);
  TZEVVersao::SetZevdef(9);
  const QString programa = QCoreApplication::applicationFilePath();
  EXPECT_EQ(TVersao::GetFullVersion(programa), VersaoProjeto + "/B");
  EXPECT_EQ(TZEVVersao::GetFullVersion(programa), VersaoProjeto + ".9/R");
  EXPECT_EQ(TZEVVersao::GetReleaseExe(), TVersao::GetReleaseExe());
}

// The r2 flag is what splits the 5.2 servers in the table below. The build number stays at its
// default.
TVersaoSistema nt(std::uint32_t major, std::uint32_t minor, bool estacao, bool r2 = false) {
  TVersaoSistema sistema;
  sistema.plataforma = TPlataformaSistema::WindowsNT;
  sistema.major = major;
  sistema.minor = minor;
  sistema.estacaoTrabalho = estacao;
  sistema.servidor2003R2 = r2;
  return sistema;
}

TEST(ClassificacaoZEV, DistingueEstacaoDeServidor) {
  // The rows show the rule. The same major.minor names a desktop release when estacaoTrabalho is
  // set and a server release otherwise, and 5.2 servers are split by servidor2003R2. Pairs not
  // listed, such as 5.3, 6.4 and 4.0, or a default-constructed system, give vsoNenhum.
  const struct {
    TVersaoSistema sistema;
    S esperado;
  } casos[] = {
      {nt(5, 0, true), S::vsoWin2000},          {nt(5, 1, true), S::vsoWinXp},
      {nt(5, 2, false), S::vsoWinServer2003},   {nt(5, 2, false, true), S::vsoWinServer2003R2},
      {nt(5, 3, true), S::vsoNenhum},           {nt(6, 0, true), S::vsoWinVista},
      {nt(6, 0, false), S::vsoWinServer2008},   {nt(6, 1, true), S::vsoWin7},
      {nt(6, 1, false), S::vsoWinServer2008R2}, {nt(6, 2, true), S::vsoWin8},
      {nt(6, 2, false), S::vsoWinServer2012},   {nt(6, 3, true), S::vsoWin81},
      {nt(6, 3, false), S::vsoWinServer2012R2}, {nt(6, 4, true), S::vsoNenhum},
      {nt(10, 0, true), S::vsoWin10},           {nt(10, 0, false), S::vsoWinServer2016},
      {nt(4, 0, true), S::vsoNenhum},           {TVersaoSistema(), S::vsoNenhum},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(testing::Message() << caso.sistema.major << '.' << caso.sistema.minor << ' '
                                    << caso.sistema.estacaoTrabalho);
    EXPECT_EQ(TZEVVersao::Classificar(caso.sistema), caso.esperado);
  }
}

#ifndef _WIN32
TEST(ClassificacaoZEV, ForaDoWindowsDescreveComONomeDoSistema) {
  EXPECT_EQ(TZEVVersao::VersaoSO(), S::vsoNenhum);
  // Off Windows, the description is Qt's product name for the running system.
  EXPECT_EQ(TZEVVersao::VersaoSODescricao(), QSysInfo::prettyProductName());
}
#endif

TEST(CheckVersoes, DiferemSalvoMesmosItensComMesmosInteiros) {
  // checkVersoes returns true when the strings differ. Read from the rows: a space can stand in
  // for the dot, surrounding spaces are ignored, and items compare as integers, so leading zeros
  // and a '+' sign make no difference. A different item count differs even when the extra item is
  // 0. An item that is empty, holds a letter or is as large as 99999999999 makes even identical
  // strings differ. Two empty strings are equal.
  const struct {
    const char* instalada;
    const char* disponivel;
    bool diferem;
  } casos[] = {
      {"", "", false},
      {"1.2.3", "1.2.3", false},
      {"1.02.3", "1.2.3", false},
      {"1 2", "1.2", false},
      {" 1 . 2 ", "1.2", false},
      {"+1.-2", "1.-2", false},
      {"1.2", "1.2.0", true},
      {"1.2.0", "1.2", true},
      {"1.0", "1.0.0", true},
      {"1.2.3", "1.2.4", true},
      {"1.2a", "1.2a", true},
      {"1.", "1.", true},
      {"1..2", "1..2", true},
      {"1.99999999999", "1.99999999999", true},
      {"", "1", true},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(std::string("\"") + caso.instalada + "\" x \"" + caso.disponivel + "\"");
    EXPECT_EQ(TZEVVersao::checkVersoes(caso.instalada, caso.disponivel), caso.diferem);
  }
}

}  // namespace
