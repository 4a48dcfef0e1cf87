/*
 * Tests that the window recognises the client's accounting system from an ini file beside the
 * executable and, on the first need for the client folder, either derives that folder from the
 * year database's client row or falls into corrupted-base mode. The fixture stages the test
 * Firebird server's deployment in the program folder before the base window fixture sets up. Each
 * test then writes its own ini, or none, before opening the window. Clicking "Ver arquivos" over
 * in-memory storage is what triggers reading the identity.
 */
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include "comum/firebird_teste.h"
#include "tests/app/janela_teste.h"

namespace {

class IdentidadeJanela : public JanelaTeste {
 protected:
  void SetUp() override {
    // Staged first, so the deployment file is already in the program folder when the base
    // fixture's SetUp runs.
    servidor.prepararImplantacao(FInstalacao.pastaPrograma());
    JanelaTeste::SetUp();
  }

  // qmrt.ini beside the executable, pointing at a year database on the test server.
  void instalarQMRT(const QStringList& dadosCliente) {
    // The database ends up at this base path plus ARQ2024/QMRT2024.FDB, which agrees with Ano=2024
    // in the ini written below.
    const QString pastaDados = pasta.path() + QLatin1Char('/');
    QDir().mkpath(pastaDados + QStringLiteral("ARQ2024"));
    // The TABEMPRESA row (1, 1) is always present, so each test only varies the cadcli rows that
    // carry the client's city and state.
    servidor.criarBanco(
        pastaDados + QStringLiteral("ARQ2024/QMRT2024.FDB"),
        QStringList{"create table cadcli (empresa integer, cid varchar(60), est varchar(4))",
                    "create table TABEMPRESA (EMPRESA integer, TIPO integer)",
                    "insert into TABEMPRESA values (1, 1)"} +
            dadosCliente);
    QFile ini(beiraDoExecutavel(QStringLiteral("qmrt.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(
        QStringLiteral("[QMRT]\r\nServidor=127.0.0.1/%1\r\nCaminho_Base_Dados=%2\r\nAno=2024\r\n")
            .arg(servidor.porta())
            .arg(pastaDados)
            .toUtf8());
    ini.close();
    abrirJanela();
  }

  // "Ver arquivos" over an in-memory storage: the identity is read on this first need.
  std::shared_ptr<TArmazenamentoMemoria> abrirPastaCliente() {
    auto memoria = usarMemoria();
    controle<QPushButton>("btnViewFiles")->click();
    esperarOcioso();
    return memoria;
  }

  void esperarModoCorrompido(const QString& linhaLog) {
    EXPECT_TRUE(janela->controlador().estado().baseCorrompida);
    EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
              QStringLiteral("TabSheet2"));
    EXPECT_EQ(controle<QLabel>("pnlCliente")->text(), QStringLiteral("Base Corrompida"));
    EXPECT_EQ(controle<QPushButton>("btnViewFiles")->text(),
              QStringLiteral("Baixar Base Corrompida"));
    EXPECT_EQ(controle<QPushButton>("btnUpload")->text(), QStringLiteral("Enviar Base Corrompida"));
    EXPECT_TRUE(controle("btnUpload")->isEnabled());
    EXPECT_TRUE(roteiro->mensagens.empty());
    // An empty linhaLog skips the log check, for cases that expect no particular last line.
    if (!linhaLog.isEmpty()) {
      EXPECT_EQ(linhasLog().last(), linhaLog);
    }
  }

  TServidorFirebirdTeste servidor;
  QTemporaryDir pasta;
};

TEST_F(IdentidadeJanela, SistemaIdentificadoECarregaAPastaDoCliente) {
  // The accents, apostrophe and spaces in the city and the padded lowercase ' go ' come out as
  // SAO_JOAO_DALIANCA-GO in the folder asserted below.
  instalarQMRT({"insert into cadcli values (1, 'São João d''Aliança', ' go ')"});
  EXPECT_TRUE(linhasLog().contains(QStringLiteral("Identificando Sistema Tamaskel")));
  EXPECT_EQ(linhasLog().last(), QStringLiteral("Sistema QMRT identificado"));
  EXPECT_EQ(controle<QLabel>("pnlCliente")->text(), QStringLiteral(" Selecione uma opção"));

  const auto memoria = abrirPastaCliente();
  EXPECT_FALSE(janela->controlador().estado().baseCorrompida);
  EXPECT_TRUE(memoria->existePasta(QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT")));
  EXPECT_EQ(controle<QLabel>("pnlCliente")->text(),
            QStringLiteral("  QMRT: PM de SAO_JOAO_DALIANCA/GO"));
  EXPECT_EQ(controle<QPushButton>("btnUpload")->text(), QStringLiteral("Enviar Arquivo"));
}

TEST_F(IdentidadeJanela, ClienteSemCidadeVaiParaBaseCorrompida) {
  // A null city leaves nothing to build the folder name from, so the window switches to
  // corrupted-base mode with that log line.
  instalarQMRT({"insert into cadcli values (1, null, 'GO')"});
  abrirPastaCliente();
  esperarModoCorrompido(QStringLiteral("Não foi possível determinar a pasta do cliente"));
}

TEST_F(IdentidadeJanela, SemSistemaInstaladoAbreNormalmenteEVaiParaBaseCorrompida) {
  EXPECT_EQ(linhasLog().last(), QStringLiteral("Nenhum sistema Tamaskel identificado"));
  EXPECT_TRUE(controle("btnConectar")->isEnabled());
  abrirPastaCliente();
  esperarModoCorrompido(QString());
}

TEST_F(IdentidadeJanela, SistemaSemConsultaVaiParaBaseCorrompida) {
  QFile ini(beiraDoExecutavel(QStringLiteral("NEKOS.ini")));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  // The ini holds only a server line, so the system is named NEK but has no database to query for
  // the client.
  ini.write("[NEKOS]\r\nServidor=127.0.0.1\r\n");
  ini.close();
  abrirJanela();
  EXPECT_TRUE(linhasLog().last().startsWith(QStringLiteral("Sistema NEK ")));
  abrirPastaCliente();
  esperarModoCorrompido(QString());
}

}  // namespace
