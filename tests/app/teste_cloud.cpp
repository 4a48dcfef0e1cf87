// The window on a cloud drive: connecting through the browser, the client folder, transfers,
// links, the settings page's test and the manual.
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QUrlQuery>

#include "comum/nuvem_teste.h"
#include "net/cliente_http.h"
#include "settings/configuracao.h"
#include "tests/app/janela_ftp.h"
#include "tests/cloud/provedores_teste.h"

namespace {

// Parameterised over Drives, so every test runs once per drive type. The FTP fixture underneath
// provides the client installation and the FTP servers.
class JanelaCloud : public JanelaFTP, public ::testing::WithParamInterface<TDriveTeste> {
 protected:
  void SetUp() override {
    // The window already exists when the deployment entries and cloud settings below are written,
    // and the tests connect without reopening it.
    JanelaFTP::SetUp();
    const TEnderecosNuvem enderecos = nuvem.enderecos();
    // Every provider's endpoints point at the local fake, whatever drive the parameter names.
    implantar(QStringLiteral("CLOUD"),
              {{QStringLiteral("DropboxAutorizacao"), enderecos.dropboxAutorizacao},
               {QStringLiteral("DropboxApi"), enderecos.dropboxApi},
               {QStringLiteral("DropboxConteudo"), enderecos.dropboxConteudo},
               {QStringLiteral("GoogleAutorizacao"), enderecos.googleAutorizacao},
               {QStringLiteral("GoogleToken"), enderecos.googleToken},
               {QStringLiteral("GoogleApi"), enderecos.googleApi},
               {QStringLiteral("MicrosoftAutorizacao"), enderecos.microsoftAutorizacao},
               {QStringLiteral("MicrosoftGraph"), enderecos.microsoftGraph},
               {QStringLiteral("MicrosoftPortaRetorno"),
                QString::number(enderecos.microsoftPortaRetorno)},
               {QStringLiteral("CertificadoCA"), enderecos.certificadoCA}});
    // The manual is fetched from [WEB] Host, which is why the tests of the manual go to the fake.
    implantar(QStringLiteral("WEB"), {{QStringLiteral("Host"), nuvem.dropbox},
                                      {QStringLiteral("CertificadoCA"), nuvem.certificadoCA}});
    // PortaLivre supplies a port that is free at this moment, for the browser's return.
    FInstalacao.configuracao().gravarCloud(
        {GetParam().tipo, nuvem.chave, nuvem.segredo, PortaLivre()});
    // Needed after every abrirJanela, because each window gets a new roteiro; the tests that
    // reopen the window call this again.
    navegarAoAbrir();
  }

  void implantar(const QString& secao, const std::vector<std::pair<QString, QString>>& valores) {
    TArquivoIni implantacao(beiraDoExecutavel(QStringLiteral("FTPTamaskel.deploy")));
    for (const auto& [chave, valor] : valores) implantacao.gravarTexto(secao, chave, valor);
  }

  // The desktop's browser opens the consent pages the window hands it.
  void navegarAoAbrir() {
    roteiro->aoAbrir = [this](const QUrl& endereco) {
      // Only https consent pages are handed to the test browser; other addresses, such as the
      // manual's local file, are only recorded.
      if (endereco.scheme() == QLatin1String("https")) navegador.abrir(endereco);
    };
  }

  void conectarCloud() { acionar("mmCloud"); }

  // Connects while nobody answers in the browser, and gives up at the wait box.
  void conectarDesistindo() {
    // With no browser answering, the authorisation never completes, so the wait box stays up.
    roteiro->aoAbrir = nullptr;
    // The timer fires while conectarCloud waits for the job, clicking the box's cancel button
    // after 100 ms; a failed ASSERT leaves only the lambda.
    QTimer::singleShot(100, [this] {
      auto* cancelar = janela->findChild<QPushButton*>(QStringLiteral("btnCancelarAutorizacao"));
      ASSERT_NE(cancelar, nullptr);
      cancelar->click();
    });
    conectarCloud();
  }

  qsizetype mensagensCom(const QString& texto) const {
    // Counts exact matches, repeats included.
    return std::count_if(roteiro->mensagens.begin(), roteiro->mensagens.end(),
                         [&](const auto& mensagem) { return mensagem.texto == texto; });
  }

  TNuvemTeste nuvem;
  // Declared after nuvem, so nuvem's certificate already exists when navegador is built.
  TNavegadorTeste navegador{nuvem.certificadoCA};
};

TEST_P(JanelaCloud, ConectaEnviaListaBaixaCompartilhaEExcluiNaPastaDoCliente) {
  // The client is installed first, so the connection lands on the file list page (TabSheet1).
  instalarCliente();
  navegarAoAbrir();
  conectarCloud();
  EXPECT_EQ(mensagensCom(QStringLiteral("Cloud conectado com sucesso.")), 1);
  EXPECT_EQ(navegador.aberturas(), 1);
  ASSERT_EQ(roteiro->abertos.size(), 1U);  // the consent page, in Portuguese
  EXPECT_EQ(QUrlQuery(roteiro->abertos.front()).queryItemValue(QLatin1String(GetParam().idioma)),
            QStringLiteral("pt-BR"));
  EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
            QStringLiteral("TabSheet1"));
  EXPECT_TRUE(nomesListados().isEmpty());

  // 300000 bytes, checked again byte for byte after the download.
  const QByteArray conteudo(300000, 'q');
  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt_backup.fbk"), conteudo)};
  roteiro->mensagens.clear();
  clicar("btnUpload");
  EXPECT_TRUE(roteiro->mensagens.empty());  // a drive shows no box after an upload
  EXPECT_EQ(nomesListados(), QStringList{QStringLiteral("qmrt_backup.fbk")});
  EXPECT_TRUE(controle("btnUpload")->isEnabled());

  const QString destino = local.filePath(QStringLiteral("baixado.fbk"));
  selecionar(QStringLiteral("qmrt_backup.fbk"));
  roteiro->arquivos = {destino};
  clicar("btnDownloadSelected");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Baixado com Sucesso"));
  EXPECT_EQ(ler(destino), conteudo);

  selecionar(QStringLiteral("qmrt_backup.fbk"));
  acionar("miCopiarLink");
  ASSERT_FALSE(roteiro->copiados.empty());
  EXPECT_TRUE(roteiro->copiados.back().startsWith(QStringLiteral("https://")))
      << roteiro->copiados.back().toStdString();

  selecionar(QStringLiteral("qmrt_backup.fbk"));
  // Answers the delete confirmation with yes.
  roteiro->respostas = {true};
  clicar("btnDelete");
  EXPECT_TRUE(nomesListados().isEmpty());
  // The refresh shows the file is gone from the drive itself, not only from the list.
  clicar("btnRefresh");
  EXPECT_TRUE(nomesListados().isEmpty());

  // The tokens are kept: a new session goes without the browser.
  abrirJanela();
  // The new window has a new roteiro, so the browser handler is installed again.
  navegarAoAbrir();
  conectarCloud();
  EXPECT_EQ(mensagensCom(QStringLiteral("Cloud conectado com sucesso.")), 1);
  // Still 1: the second session did not visit the consent page.
  EXPECT_EQ(navegador.aberturas(), 1);
}

TEST_P(JanelaCloud, BaseCorrompidaEnviaAoDriveEBaixaPeloNome) {
  // With no client installed, the connection leaves TabSheet2 current instead of the list page.
  conectarCloud();
  EXPECT_EQ(controle<QTabWidget>("PageControl1")->currentWidget()->objectName(),
            QStringLiteral("TabSheet2"));
  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt.fbk"), "base corrompida")};
  clicar("btnUpload");
  const QString nome = controle<QLineEdit>("edtUploadUniqueName")->text();
  // The drive name is the local name behind a prefix, and the download below uses it.
  EXPECT_TRUE(nome.endsWith(QStringLiteral("_qmrt.fbk"))) << nome.toStdString();

  const QString destino = local.filePath(QStringLiteral("devolvido.fbk"));
  roteiro->arquivos = {destino};
  clicar("btnDownloadFinal");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Arquivo Baixado com Sucesso"));
  EXPECT_EQ(ler(destino), QByteArray("base corrompida"));
}

// The window is not frozen while the browser is awaited: its "Cancelar" ends the wait.
TEST_P(JanelaCloud, AguardandoONavegadorCancelarDesiste) {
  conectarDesistindo();
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_TRUE(linhasLog().contains(QStringLiteral("Autorização do Cloud não concluída.")));
  // Pending deleteLater objects are destroyed, so the check proves the box was removed and not
  // merely hidden.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(janela->findChild<QPushButton*>(QStringLiteral("btnCancelarAutorizacao")), nullptr);
}

// A refusal in the browser is told, and the busy panel lets the window go.
TEST_P(JanelaCloud, AutorizacaoNegadaDizPorqueEDevolveAJanela) {
  // The fake service is told to refuse consent.
  nuvem.controlar({{QStringLiteral("consentimento"), QStringLiteral("negar")}});
  conectarCloud();
  ASSERT_EQ(roteiro->mensagens.size(), 1U);
  EXPECT_TRUE(roteiro->mensagens.front().texto.contains(QStringLiteral("negada no navegador")));
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Operação não concluída"));
  EXPECT_FALSE(controle("btnCancelar")->isEnabled());
}

// A connection to another drive given up in the browser leaves the settings it was made from
// behind: the next connection asks for that drive again instead of taking the one in use.
TEST_P(JanelaCloud, ConexaoDesistidaNaoPassaOOutroDrivePorEste) {
  conectarCloud();
  // Picks the first drive of another type; Drives must hold at least two types for outro to point
  // at an entry.
  const auto* outro = std::find_if(std::begin(Drives), std::end(Drives),
                                   [](const TDriveTeste& d) { return d.tipo != GetParam().tipo; });
  FInstalacao.configuracao().gravarCloud({outro->tipo, nuvem.chave, nuvem.segredo, PortaLivre()});
  // Done twice to show that the second attempt also asks for the other drive: still one success
  // message and two "not completed" log lines.
  conectarDesistindo();
  conectarDesistindo();
  EXPECT_EQ(mensagensCom(QStringLiteral("Cloud conectado com sucesso.")), 1);
  EXPECT_EQ(linhasLog().count(QStringLiteral("Autorização do Cloud não concluída.")), 2);
}

// A connection to an FTP server that fails, the maker's fallback included, leaves the drive in use
// as it was.
TEST_P(JanelaCloud, FTPQueFalhaDeixaODriveEmUso) {
  instalarCliente();
  navegarAoAbrir();
  conectarCloud();
  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt_backup.fbk"), "dados")};
  clicar("btnUpload");
  // A port free right now, with nothing listening, so connections to it are refused.
  const QString fechado = QStringLiteral("127.0.0.1:%1").arg(PortaLivre());
  configurarExterno(QStringLiteral("127.0.0.1"), PortaLivre(), ftp.usuario, ftp.senhaUsuario);
  configurarFabricante(fechado, fechado, ftp.usuario, ftp.senhaUsuario);
  roteiro->mensagens.clear();
  conectarExterno();
  EXPECT_EQ(mensagensCom(QStringLiteral("FTP conectado com sucesso.")), 0);
  roteiro->mensagens.clear();
  clicar("btnRefresh");
  // The list still shows the drive's file, which shows the drive is still the one in use.
  EXPECT_EQ(nomesListados(), QStringList{QStringLiteral("qmrt_backup.fbk")});
  // The streamed text is only evaluated when the check fails, so front() is read only when some
  // message exists.
  EXPECT_TRUE(roteiro->mensagens.empty()) << roteiro->mensagens.front().texto.toStdString();
}

TEST_P(JanelaCloud, TestarCloudUsaOsValoresDaPaginaSoComChaveESegredo) {
  acionar("mmConfigCloud");
  // With the secret empty, the test button does nothing: no page opened and no message.
  controle<QLineEdit>("edtAPISecret")->clear();
  clicar("btnTestarCloud");
  EXPECT_TRUE(roteiro->abertos.empty());
  EXPECT_TRUE(roteiro->mensagens.empty());

  controle<QLineEdit>("edtAPISecret")->setText(nuvem.segredo);
  clicar("btnTestarCloud");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Cloud conectado com sucesso."));
  EXPECT_EQ(navegador.aberturas(), 1);
}

// The manual is fetched whole or not at all: a failure keeps the copy fetched before.
TEST_P(JanelaCloud, ManualBaixadoEAbertoUmaFalhaGuardaOAnterior) {
  const QString manual = QDir(instalacao().pastaDados())
                             .filePath(QStringLiteral("Manual de Integração com Cloud.pdf"));
  // Removed so that the first click has to fetch the manual.
  QFile::remove(manual);
  clicar("SpeedButton2");
  EXPECT_TRUE(ler(manual).startsWith("%PDF"));
  ASSERT_FALSE(roteiro->abertos.empty());
  EXPECT_EQ(roteiro->abertos.back(), QUrl::fromLocalFile(manual));

  const QByteArray antes = ler(manual);
  // Fails the manual's route with status 500 as many times as the HTTP client tries, so every
  // attempt fails.
  nuvem.controlar(
      {{QStringLiteral("falhas"),
        QJsonArray{QJsonObject{{QStringLiteral("rota"),
                                QStringLiteral("/Web/ZEV/downloadfiles/Manuais/ManualCloud.pdf")},
                               {QStringLiteral("tipo"), QStringLiteral("500")},
                               {QStringLiteral("vezes"), TClienteHttp::Tentativas}}}}});
  roteiro->abertos.clear();
  clicar("SpeedButton1");
  ASSERT_FALSE(roteiro->mensagens.empty());
  EXPECT_TRUE(roteiro->mensagens.back().texto.startsWith(
      QStringLiteral("Falha ao realizar download do arquivo ") + nuvem.dropbox));
  EXPECT_TRUE(roteiro->abertos.empty());
  // The copy fetched before is left byte for byte.
  EXPECT_EQ(ler(manual), antes);
  QFile::remove(manual);
}

// A [WEB] Host without a scheme (as the deployment files name hosts) is reached over https.
TEST_P(JanelaCloud, ManualSemEsquemaVemPorHttps) {
  const QString manual = QDir(instalacao().pastaDados())
                             .filePath(QStringLiteral("Manual de Integração com Cloud.pdf"));
  QFile::remove(manual);
  // authority() drops the scheme and keeps host and port.
  implantar(QStringLiteral("WEB"), {{QStringLiteral("Host"), QUrl(nuvem.dropbox).authority()}});
  clicar("SpeedButton2");
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_TRUE(ler(manual).startsWith("%PDF"));
  QFile::remove(manual);
}

// An upload the drive stops taking: nothing else starts meanwhile, and "Cancelar" leaves the
// window as before, with no file of that name on the drive.
TEST_P(JanelaCloud, DuranteUmEnvioParadoNadaMaisComecaECancelarDevolveAJanela) {
  instalarCliente();
  navegarAoAbrir();
  conectarCloud();
  const QMap<QString, bool> antes = habilitados();
  // Stalls this drive's upload route.
  nuvem.controlar(
      {{QStringLiteral("falhas"),
        QJsonArray{QJsonObject{{QStringLiteral("rota"), QLatin1String(GetParam().rotaParte)},
                               {QStringLiteral("tipo"), QStringLiteral("travar")}}}}});
  // 24 << 20 is 25165824 bytes.
  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt_grande.fbk"), QByteArray(24 << 20, 'g'))};
  roteiro->mensagens.clear();
  // Clicked directly and not through clicar, whose wait would last for the whole stalled job.
  controle<QPushButton>("btnUpload")->click();
  auto* rotulo = controle<QLabel>("lbVerbose");
  ASSERT_TRUE(
      esperarAte([&] { return rotulo->text() == QStringLiteral("Aguarde, enviando arquivo..."); }));

  // Started after the upload began, so only jobs started by the clicks below are counted.
  QSignalSpy novos(&janela->controlador(), &TControlador::trabalhoIniciado);
  clicarTudoQueAparece(arquivoLocal(QStringLiteral("qmrt_solto.fbk"), "x"));
  EXPECT_EQ(novos.count(), 0);
  EXPECT_TRUE(roteiro->mensagens.empty());
  // The stalled upload is still the job in flight.
  ASSERT_TRUE(janela->controlador().estado().ocupado);

  clicar("btnCancelar");
  EXPECT_EQ(rotulo->text(), QStringLiteral("Transferência cancelada"));
  const QMap<QString, bool> depois = habilitados();
  // Each control's enabled state after the cancel must match its state before the upload; value()
  // gives false for a name that is gone.
  for (auto estado = antes.cbegin(); estado != antes.cend(); ++estado)
    EXPECT_EQ(depois.value(estado.key()), estado.value()) << estado.key().toStdString();
  clicar("btnRefresh");
  // The cancelled upload left no file on the drive.
  EXPECT_TRUE(nomesListados().isEmpty());
}

// One instance of every test for each entry of Drives.
INSTANTIATE_TEST_SUITE_P(Drives, JanelaCloud, ::testing::ValuesIn(Drives));

}  // namespace
