// Connecting a drive: the browser authorization, the token file and its reuse, and refusals.
#include <QFileDevice>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

#include "cloud/erro_nuvem.h"
#include "cloud/fabrica_nuvem.h"
#include "provedores_teste.h"
#include "settings/arquivo_ini.h"

namespace {

using Autorizacao = ProvedoresTeste;

// The address the browser comes back to, and the port each drive reports, for the port the user
// configured (0: none). OneDrive's is fixed by its application registration.
TEST(RetornoDaAutorizacao, SegueAPortaConfiguradaSalvoNoOneDrive) {
  struct TCaso {
    TZEVCloudDriveFNC tipo;
    int configurada;
    const char* retorno;
    int informada;
  };
  const TCaso casos[] = {
      {TZEVCloudDriveFNC::cDropbox, 0, "http://127.0.0.1:8888", 8888},
      {TZEVCloudDriveFNC::cDropbox, 9000, "http://127.0.0.1:9000", 9000},
      {TZEVCloudDriveFNC::cGoogleDrive, 0, "http://127.0.0.1:8888", 8888},
      {TZEVCloudDriveFNC::cGoogleDrive, 9000, "http://127.0.0.1:9000", 9000},
      {TZEVCloudDriveFNC::cOneDrive, 0, "http://localhost:8889/", 80},
      {TZEVCloudDriveFNC::cOneDrive, 8888, "http://localhost:8889/", 8888},
      {TZEVCloudDriveFNC::cOneDrive, 9000, "http://localhost:8889/", 9000},
  };
  // The drives are only read here, never connected, so every case shares one token folder and the
  // default addresses of TEnderecosNuvem().
  const QTemporaryDir tokens;
  for (const TCaso& caso : casos) {
    // Kinds repeat in the table, so the trace names the row by kind and configured port.
    SCOPED_TRACE(testing::Message() << static_cast<int>(caso.tipo) << " " << caso.configurada);
    const std::shared_ptr<IZEVCloudFNC> cloud =
        CriarCloud(caso.tipo, TEnderecosNuvem(), tokens.path());
    // The port is set before consentimento() is read, since for Dropbox and Google Drive the
    // return address is built from it.
    cloud->SetPortaCallback(caso.configurada);
    EXPECT_EQ(cloud->consentimento().retorno, QLatin1String(caso.retorno));
    EXPECT_EQ(cloud->GetPortaCallback(), caso.informada);
  }
}

TEST_P(Autorizacao, PeloNavegadorGuardaOsTokensSoParaODonoEDepoisOsReusa) {
  {
    // The braces destroy the first drive and its browser before the token file is checked, so the
    // checks see only what stays on disk.
    std::shared_ptr<IZEVCloudFNC> cloud = novo();
    TInteracaoTeste interacao(nuvem.certificadoCA);
    ASSERT_TRUE(ConectarNoTeste(*cloud, interacao));
    EXPECT_TRUE(cloud->conectado());
    EXPECT_EQ(interacao.navegador.aberturas(), 1);
    EXPECT_TRUE(interacao.navegador.esperar().contains(QStringLiteral("Autorização concluída")));
  }
  // Masking with the group and other read bits must leave no permission: only the owner may read
  // the tokens.
  EXPECT_EQ(QFile::permissions(arquivoTokens()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
            QFileDevice::Permissions());
  const QByteArray tokens = ler(arquivoTokens());
  EXPECT_TRUE(tokens.startsWith("[TOKENS]"));
  EXPECT_FALSE(tokens.contains(nuvem.segredo.toUtf8()));

  // A second drive made by novo() uses the same token file, so conectarComTokens() succeeds and
  // neither the browser nor the wait notice is used.
  std::shared_ptr<IZEVCloudFNC> outra = novo();
  TInteracaoTeste semNavegador(nuvem.certificadoCA);
  ASSERT_TRUE(ConectarNoTeste(*outra, semNavegador));
  EXPECT_EQ(semNavegador.navegador.aberturas(), 0);
  EXPECT_EQ(semNavegador.esperas, 0);
}

TEST_P(Autorizacao, TokenExpiradoNaSessaoERenovadoUmaVezEOPedidoRepetido) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QByteArray antes = ler(arquivoTokens());
  nuvem.controlar({{QStringLiteral("expirar"), true}});
  EXPECT_NO_THROW(cloud->abrirPasta(QStringLiteral("/cidades")));
  EXPECT_NE(ler(arquivoTokens()), antes);
}

TEST_P(Autorizacao, TokensRecusadosLevamDeNovoAoNavegador) {
  conectado();
  // Adding "revogar" makes the stored tokens useless, so ConectarNoTeste falls back to the
  // browser, which opens once.
  nuvem.controlar({{QStringLiteral("expirar"), true}, {QStringLiteral("revogar"), true}});
  std::shared_ptr<IZEVCloudFNC> cloud = novo();
  TInteracaoTeste interacao(nuvem.certificadoCA);
  ASSERT_TRUE(ConectarNoTeste(*cloud, interacao));
  EXPECT_EQ(interacao.navegador.aberturas(), 1);
}

TEST_P(Autorizacao, RecusasDizemOMotivoENadaGuardam) {
  struct TCaso {
    const char* consentimento;  // the stand-in's next answer to the consent
    bool segredoErrado;
    const char* trecho;
  };
  const TCaso casos[] = {
      {"negar", false, "negada no navegador"},
      {"sem_codigo", false, "sem o código"},
      {nullptr, true, "recusou a autorização do Cloud (invalid_client)"},
  };
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(caso.trecho);
    // Only the first two cases steer the consent answer; the third keeps a normal consent and
    // fails through the wrong secret.
    if (caso.consentimento)
      nuvem.controlar({{QStringLiteral("consentimento"), QLatin1String(caso.consentimento)}});
    std::shared_ptr<IZEVCloudFNC> cloud =
        novo(caso.segredoErrado ? QStringLiteral("errado") : nuvem.segredo);
    TInteracaoTeste interacao(nuvem.certificadoCA);
    try {
      // Failures reach the test because ConectarNoTeste rethrows the exception from the callback;
      // a normal return means it connected.
      ConectarNoTeste(*cloud, interacao);
      ADD_FAILURE() << "conectou";
    } catch (const ENuvem& e) {
      EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.trecho))) << e.what();
      // The wrong secret "errado" must never appear in the message shown to the user.
      EXPECT_FALSE(e.mensagem().contains(QStringLiteral("errado")));
    }
    EXPECT_FALSE(cloud->conectado());
    EXPECT_FALSE(QFile::exists(arquivoTokens()));
  }
}

TEST_P(Autorizacao, SemChaveOuSegredoNaoAbreONavegador) {
  std::shared_ptr<IZEVCloudFNC> cloud = novo(QString());
  TInteracaoTeste interacao(nuvem.certificadoCA);
  try {
    ConectarNoTeste(*cloud, interacao);
    ADD_FAILURE() << "conectou";
  } catch (const EUserWarning& e) {
    EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Missing application client id or key\n")))
        << e.what();
  }
  // No wait notice means the authorization never started waiting, so no browser was opened.
  EXPECT_EQ(interacao.esperas, 0);
}

TEST_P(Autorizacao, PortaDeRetornoOcupadaEDita) {
  std::shared_ptr<IZEVCloudFNC> cloud = novo();
  QTcpServer ocupante;
  // The return port is taken from the drive's own return address, so for OneDrive it is 8889, not
  // the configured port.
  ASSERT_TRUE(
      ocupante.listen(QHostAddress::LocalHost, QUrl(cloud->consentimento().retorno).port()));
  TInteracaoTeste interacao(nuvem.certificadoCA);
  try {
    ConectarNoTeste(*cloud, interacao);
    ADD_FAILURE() << "conectou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("em uso"))) << e.what();
  }
}

TEST_P(Autorizacao, DesistirEncerraAEsperaSemConectar) {
  std::shared_ptr<IZEVCloudFNC> cloud = novo();
  TInteracaoTeste interacao(nuvem.certificadoCA);
  // No browser visits the return address, so only the 50 ms timer calling desistir ends the wait;
  // ConectarNoTeste then returns false, with neither code nor failure.
  interacao.abrirDeVerdade = false;
  QTimer desistencia;
  desistencia.setSingleShot(true);
  interacao.aoAguardar = [&desistencia](const std::function<void()>& desistir) {
    QObject::connect(&desistencia, &QTimer::timeout, desistir);
    desistencia.start(50);
  };
  EXPECT_FALSE(ConectarNoTeste(*cloud, interacao));
  EXPECT_FALSE(cloud->conectado());
}

// Any local page may send the browser to the return address: an answer without this
// authorization's state is turned away and the wait goes on for the real one.
TEST_P(Autorizacao, RespostaDeOutroPedidoNaoEncerraAEspera) {
  std::shared_ptr<IZEVCloudFNC> cloud = novo();
  const QUrl retorno(cloud->consentimento().retorno);
  TInteracaoTeste interacao(nuvem.certificadoCA);
  interacao.abrirDeVerdade = false;
  TNavegadorTeste intruso(nuvem.certificadoCA);
  // As soon as the wait starts, a second browser sends a code with a state that is not this
  // authorization's.
  interacao.aoAguardar = [&](const std::function<void()>&) {
    QUrl falso = retorno;
    falso.setQuery(QStringLiteral("code=roubado&state=outro"));
    intruso.abrir(falso);
  };
  std::optional<TCodigoAutorizacao> codigo;
  bool concluida = false;
  TAutorizacaoNavegador autorizacao(
      cloud->consentimento(),
      [&](const std::optional<TCodigoAutorizacao>& c, const std::exception_ptr&) {
        codigo = c;
        concluida = true;
      });
  autorizacao.iniciar(interacao);
  ASSERT_TRUE(QTest::qWaitFor([&] { return intruso.aberturas() > 0 && intruso.pronta(); }, 10000));
  EXPECT_TRUE(intruso.esperar().contains(QStringLiteral("não foi concluída")));
  // One short wait lets pending events run, so a wrongly accepted answer would have set concluida
  // before the check.
  QTest::qWait(1);
  EXPECT_FALSE(concluida);
  // Cancelling is what ends the wait, and the callback gets no code.
  autorizacao.cancelar();
  EXPECT_TRUE(QTest::qWaitFor([&] { return concluida; }, 5000));
  EXPECT_FALSE(codigo);
}

// Runs every Autorizacao test once per entry of Drives; PrintTo names each run after the drive.
INSTANTIATE_TEST_SUITE_P(Drives, Autorizacao, ::testing::ValuesIn(Drives));

}  // namespace
