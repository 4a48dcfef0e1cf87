/*
 * Checks the server-probing functions of TZEVFuncoesAPI against loopback listeners: which host
 * answers first, whether a site serves its download list within a few seconds, the fall back to
 * the alternate site, the internet check and the team marker file. Each test writes its own
 * deployment file with implantar and points LOCALAPPDATA at its own data folder, so the marker is
 * read from there. TServidorWeb serves the site on a thread of its own, because the probes block
 * the test's thread.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include "comum/instalacao_teste.h"
#include "support/excecoes.h"
#include "support/funcoes_api.h"
#include "support/plataforma/sistema.h"

namespace {

const QByteArray MarcadorProgramador = "[{6B1F3C52-0D1E-4C39-9E0A-2F5A7C1D8E01}]";
const QByteArray MarcadorEquipe = "[{0C7E2A94-5B3D-4F61-8A2E-9D4B6C3F1A02}]";

// A loopback web server on a thread of its own (the probes wait on the caller's thread): the
// download list answers 200, any other path 404; a mute one accepts and never answers.
class TServidorWeb {
 public:
  explicit TServidorWeb(bool mudo = false) : FMudo(mudo) {
    // The server moves to FLinha before it listens, so its sockets and atender run there and keep
    // answering while a probe blocks the test's thread.
    FServidor.moveToThread(&FLinha);
    FLinha.start();
    // The blocking call returns only after listen has run, so url() already has the port when the
    // constructor ends.
    QMetaObject::invokeMethod(
        &FServidor,
        [this] {
          FServidor.listen(QHostAddress::LocalHost);
          QObject::connect(&FServidor, &QTcpServer::newConnection, &FServidor,
                           [this] { atender(); });
        },
        Qt::BlockingQueuedConnection);
  }
  ~TServidorWeb() {
    // close runs on the server's own thread; then the thread stops before FServidor is destroyed.
    QMetaObject::invokeMethod(
        &FServidor, [this] { FServidor.close(); }, Qt::BlockingQueuedConnection);
    FLinha.quit();
    FLinha.wait();
  }
  TServidorWeb(const TServidorWeb&) = delete;
  TServidorWeb& operator=(const TServidorWeb&) = delete;

  QString url(const QString& caminho) const {
    return QStringLiteral("http://127.0.0.1:%1%2").arg(FServidor.serverPort()).arg(caminho);
  }

 private:
  void atender() {
    while (QTcpSocket* cliente = FServidor.nextPendingConnection()) {
      // A mute server takes each connection off the queue and leaves it open without a reply, so
      // the client waits until its own timeout.
      if (FMudo) continue;
      QObject::connect(cliente, &QTcpSocket::readyRead, cliente, [cliente] {
        const QByteArray pedido = cliente->readAll();
        // The test expects a probe of url("/Web") to pass and one of url("/Outro") to fail, so
        // only this exact request line gets 200.
        const bool lista = pedido.startsWith("GET /Web/ZEV/versao/Download.csv ");
        cliente->write(lista ? "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"
                             : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
        // Each request gets a single reply, and then the connection closes.
        cliente->disconnectFromHost();
      });
    }
  }

  QTcpServer FServidor;
  QThread FLinha;
  bool FMudo;
};

// The deployment file and the local data folder of one test's own.
class TesteServidores : public ::testing::Test {
 protected:
  void SetUp() override {
    // Pointing LOCALAPPDATA at this test's folder keeps the marker file apart from the user's and
    // from other tests.
    qputenv("LOCALAPPDATA", QFile::encodeName(pastaDadosLocais()));
    QDir().mkpath(pastaDadosLocais());
  }

  QString pastaDadosLocais() const { return FInstalacao.beiraDoPrograma(QStringLiteral("dados")); }
  QString arquivoImplantacao() const { return FInstalacao.arquivoImplantacao(); }
  TImplantacao implantacao() const { return FInstalacao.implantacao(); }
  QString arquivoMarcador() const {
    return pastaDadosLocais() + QStringLiteral("/{3D2C8B71-4E5F-4A6B-9C8D-7E6F5A4B3C2D}");
  }

  void implantar(const QString& siteDownload) {
    QFile arquivo(arquivoImplantacao());
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(
        "[FTP]\nHost=127.0.0.2:2121\nHostAlternativo=127.0.0.3\n"
        "[WEB]\nIPFixo1=127.0.0.4\nIPFixo2=127.0.0.5\n"
        "UrlSiteAlternativo=http://127.0.0.1:9/Alternativo\n"
        "UrlSiteDownload=" +
        siteDownload.toUtf8() +
        "\n[EQUIPE]\nArquivoMarcador={3D2C8B71-4E5F-4A6B-9C8D-7E6F5A4B3C2D}\n"
        "MarcadorProgramador=" +
        MarcadorProgramador + "\nMarcadorEquipe=" + MarcadorEquipe + "\n");
  }

  TInstalacaoTeste FInstalacao;
};

QTcpServer* escutar(QTcpServer& servidor, const char* endereco, quint16 porta) {
  // nullptr when the address and port cannot be bound, so the ASSERT_TRUE around it stops the
  // test.
  return servidor.listen(QHostAddress(QString::fromLatin1(endereco)), porta) ? &servidor : nullptr;
}

TEST_F(TesteServidores, HostOnlineEhOPrimeiroQueAtendeEFicaGuardado) {
  implantar(QStringLiteral("http://127.0.0.1:9/Web"));
  {
    QTcpServer fixo;
    ASSERT_TRUE(escutar(fixo, "127.0.0.4", 5665));
    EXPECT_EQ(TZEVFuncoesAPI::GetIPTamaskelOnline(implantacao()), "127.0.0.4");
    EXPECT_EQ(TZEVFuncoesAPI::GetIPTamaskelOnline(implantacao()), "127.0.0.4");
  }
  // Its listener closed with the block and no other host accepts, so the search comes back empty.
  EXPECT_EQ(TZEVFuncoesAPI::GetIPTamaskelOnline(implantacao()), QString());
  // After a failed search the next one starts again from the primary host.
  QTcpServer principal;
  ASSERT_TRUE(escutar(principal, "127.0.0.2", 8443));
  EXPECT_EQ(TZEVFuncoesAPI::GetIPTamaskelOnline(implantacao()), "127.0.0.2");
}

TEST_F(TesteServidores, SiteTestadoPelaListaDeDownloadsEmPoucosSegundos) {
  const TServidorWeb servidor;
  EXPECT_TRUE(TZEVFuncoesAPI::testarConexao(servidor.url("/Web")));
  EXPECT_FALSE(TZEVFuncoesAPI::testarConexao(servidor.url("/Outro")));
  // Port 9 answers nothing here, and an empty address gives false as well.
  EXPECT_FALSE(TZEVFuncoesAPI::testarConexao(QStringLiteral("http://127.0.0.1:9")));
  EXPECT_FALSE(TZEVFuncoesAPI::testarConexao(QString()));

  const TServidorWeb mudo(true);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(TZEVFuncoesAPI::testarConexao(mudo.url("/Web")));
  // The mute server accepts but never replies; the probe must give up in under 5 s.
  EXPECT_LT(relogio.elapsed(), 5000);
}

TEST_F(TesteServidores, UrlSiteCaiNoAlternativoQuandoOPrincipalNaoAtende) {
  const TServidorWeb servidor;
  implantar(servidor.url("/Web"));
  EXPECT_EQ(TZEVFuncoesAPI::urlSite(implantacao(), tamaskel_Principal), servidor.url("/Web"));
  EXPECT_EQ(TZEVFuncoesAPI::urlSite(implantacao(), tamaskel_Alternativo),
            "http://127.0.0.1:9/Alternativo");
  implantar(servidor.url("/Fora"));
  // /Fora answers 404, so the principal choice falls back to the alternate site.
  EXPECT_EQ(TZEVFuncoesAPI::urlSite(implantacao(), tamaskel_Principal),
            "http://127.0.0.1:9/Alternativo");
  QFile::remove(arquivoImplantacao());
  // Without the deployment file there is no site to choose from, and the lookup raises
  // EUserException.
  EXPECT_THROW(TZEVFuncoesAPI::urlSite(implantacao(), tamaskel_Alternativo), EUserException);
}

TEST_F(TesteServidores, ConexaoComAInternetPedeRedeEHostQueAceite) {
  const TServidorWeb servidor;
  implantar(servidor.url("/Web"));
  const bool rede = plataforma::conectadoARede();
  // With a site that answers, or with none given, the result follows whether the machine has a
  // network; a site that does not answer gives false even on a network.
  EXPECT_EQ(TZEVFuncoesAPI::HasInternetConnection(implantacao(), servidor.url("/Web")), rede);
  EXPECT_EQ(TZEVFuncoesAPI::HasInternetConnection(implantacao(), QString()), rede);
  EXPECT_FALSE(
      TZEVFuncoesAPI::HasInternetConnection(implantacao(), QStringLiteral("http://127.0.0.1:9/")));
  EXPECT_TRUE(TZEVFuncoesAPI::navegadorCompativelSO());
}

TEST_F(TesteServidores, ArquivoMarcadorDaEquipe) {
  implantar(QStringLiteral("http://127.0.0.1:9/Web"));
  // Per the table, a programmer marker also sets the team flag, a lower-cased marker still counts,
  // a leading blank does not, and the marker may be on the second line. User and password are the
  // second and third lines only when there are exactly three lines, split by CR, LF or CRLF; one
  // break after the third line is allowed, a blank fourth line is not. The byte-order mark is
  // dropped, and single bytes decode as Windows-1252.
  const struct {
    const char* caso;
    std::optional<QByteArray> conteudo;
    bool equipe;
    bool programador;
    QString usuario;
    QString senha;
  } casos[] = {
      {"sem arquivo", std::nullopt, false, false, "", ""},
      {"programador", MarcadorProgramador + "\r\nsuporte\r\nsegredo\r\n", true, true, "suporte",
       "segredo"},
      {"programador em minúsculas", MarcadorProgramador.toLower(), true, true, "", ""},
      {"equipe", "x\n" + MarcadorEquipe + "\nsenha", true, false, MarcadorEquipe, "senha"},
      {"duas linhas", MarcadorEquipe + "\nsuporte\n", true, false, "", ""},
      {"quatro linhas", MarcadorEquipe + "\nsuporte\nsegredo\nmais\n", true, false, "", ""},
      {"linha vazia no fim", MarcadorEquipe + "\nsuporte\nsegredo\n\n", true, false, "", ""},
      {"marcador com espaço", " " + MarcadorEquipe + "\nu\ns", false, false, "u", "s"},
      {"Windows-1252 com CR", "a\rjos\xe9\rsenh\xe1", false, false, "josé", "senhá"},
      {"UTF-8 com marca", "\xEF\xBB\xBF" + MarcadorEquipe + "\njos\xc3\xa9\nc", true, false, "josé",
       "c"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // Removing the file first keeps a previous case's file from reaching the "sem arquivo" case.
    QFile::remove(arquivoMarcador());
    if (caso.conteudo) {
      QFile arquivo(arquivoMarcador());
      ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
      arquivo.write(*caso.conteudo);
    }
    // The flags start true and the strings start as "antes", so each check proves that the call
    // wrote its value.
    bool equipe = true;
    bool programador = true;
    TZEVFuncoesAPI::GetParametrosExclusivos(implantacao(), equipe, programador);
    EXPECT_EQ(equipe, caso.equipe);
    EXPECT_EQ(programador, caso.programador);
    QString usuario = QStringLiteral("antes");
    QString senha = QStringLiteral("antes");
    TZEVFuncoesAPI::GetUsuarioPadrao(implantacao(), usuario, senha);
    EXPECT_EQ(usuario, caso.usuario);
    EXPECT_EQ(senha, caso.senha);
  }
}

// "UsuarioNovo" as the first parameter hides the marker: the test runs itself with it.
TEST_F(TesteServidores, UsuarioNovoComoPrimeiroParametroIgnoraOMarcador) {
  const QString usuarioNovo = QStringLiteral("UsuarioNovo");
  // The parent run starts this same binary with "UsuarioNovo" first and a filter naming only this
  // test; the child's exit code 0 means its checks held.
  if (QCoreApplication::arguments().value(1) != usuarioNovo) {
    const QString filtro =
        QStringLiteral("--gtest_filter=") +
        ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + u'.' +
        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    EXPECT_EQ(QProcess::execute(QCoreApplication::applicationFilePath(), {usuarioNovo, filtro}), 0);
    return;
  }
  // Only the child gets here; it writes a programmer marker with three lines as in the table's
  // programmer case, yet both flags must come out false.
  implantar(QStringLiteral("http://127.0.0.1:9/Web"));
  QFile arquivo(arquivoMarcador());
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write(MarcadorProgramador + "\nsuporte\nsegredo\n");
  arquivo.close();
  bool equipe = true;
  bool programador = true;
  TZEVFuncoesAPI::GetParametrosExclusivos(implantacao(), equipe, programador);
  EXPECT_FALSE(equipe);
  EXPECT_FALSE(programador);
}

}  // namespace
