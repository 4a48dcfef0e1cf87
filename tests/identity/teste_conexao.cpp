/*
 * Checks a fresh TTamaskelConexao's defaults and the lowercasing of the server name. A port, once
 * set, is joined to the server with "/". SetCaminhoFDB adds a separator to folders but leaves file
 * paths alone.
 */
#include <gtest/gtest.h>

#include "identity/conexao.h"

namespace {

TEST(Conexao, NovaNaoTemSistemaNemArquivos) {
  TTamaskelConexao conexao;
  EXPECT_EQ(conexao.GetId(), 1);
  EXPECT_EQ(conexao.GetSistema(), kvxOutros);
  EXPECT_EQ(conexao.GetSiglaSistema(), QStringLiteral("Outros"));
  EXPECT_EQ(conexao.GetServidor(), QStringLiteral("localhost"));
  EXPECT_EQ(conexao.GetServidorPorta(), QStringLiteral("localhost"));
  EXPECT_EQ(conexao.GetBarra(), QStringLiteral("\\"));
  EXPECT_TRUE(conexao.GetArquivosFDB().isEmpty());
}

TEST(Conexao, ServidorEmMinusculasComPorta) {
  TTamaskelConexao conexao;
  conexao.SetServidor(QStringLiteral("SRV-Banco"));
  EXPECT_EQ(conexao.GetServidor(), QStringLiteral("srv-banco"));
  EXPECT_EQ(conexao.GetServidorPorta(), QStringLiteral("srv-banco"));
  conexao.SetPorta(QStringLiteral("3050"));
  EXPECT_EQ(conexao.GetServidorPorta(), QStringLiteral("srv-banco/3050"));
}

// A last component containing a dot counts as a file and is kept; otherwise a separator is
// appended. A dot in an earlier component, as in "Dados.2023", does not count.
TEST(Conexao, PastaTerminaNoSeparadorEArquivoFicaComoEsta) {
  const struct {
    const char* caminho;
    const char* esperado;
    const char* barra;
  } casos[] = {
      {R"(C:\Dados)", R"(C:\Dados\)", "\\"},
      {R"(C:\Dados\)", R"(C:\Dados\)", "\\"},
      {R"(C:\Dados\ZEV.FDB)", R"(C:\Dados\ZEV.FDB)", "\\"},
      {R"(C:\Dados.2023\Base)", R"(C:\Dados.2023\Base\)", "\\"},
      {"/srv/dados", "/srv/dados/", "/"},
      {"/srv/v1.2/dados", "/srv/v1.2/dados/", "/"},
      {"/srv/dados/ZEV.FDB", "/srv/dados/ZEV.FDB", "/"},
      {"", "", "\\"},
  };
  for (const auto& caso : casos) {
    TTamaskelConexao conexao;
    conexao.SetCaminhoFDB(QString::fromUtf8(caso.caminho));
    EXPECT_EQ(conexao.GetCaminhoFDB(), QString::fromUtf8(caso.esperado)) << caso.caminho;
    // The separator is "/" when the path uses slashes, else a backslash; an empty path stays empty
    // with a backslash.
    EXPECT_EQ(conexao.GetBarra(), QString::fromUtf8(caso.barra)) << caso.caminho;
  }
}

}  // namespace
