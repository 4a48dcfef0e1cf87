// Transfers a clerk can trust: where credentials go, what TLS the maker's servers get, a window
// that stays alive during waits, and how a failure or a cancel ends.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>

#include "app/painel_progresso.h"
#include "comum/arquivos_teste.h"
#include "comum/hostil_teste.h"
#include "settings/configuracao.h"
#include "tests/app/janela_ftp.h"

namespace {

const QString AvisoSemTLS = QStringLiteral(
    "Atenção: o servidor não oferece TLS; usuário, senha e arquivos trafegam sem criptografia.");

class JanelaConfianca : public JanelaFTP {
 protected:
  // A file of 3 MiB selected in the list of the user's own server, on the port where transfers
  // stop 1 MiB in; returns the download's target, the save dialog's next answer.
  QString selecionarArquivoParado() {
    QDir().mkpath(ftp.home + PastaDoCliente);
    GravarArquivo(ftp.home + PastaDoCliente + QStringLiteral("/qmrt_parado.fbk"),
                  QByteArray(qsizetype{3} * 1024 * 1024, 'p'));
    instalarCliente();
    configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaParada, ftp.usuario, ftp.senhaUsuario);
    conectarExterno();
    selecionar(QStringLiteral("qmrt_parado.fbk"));
    QString destino = local.filePath(QStringLiteral("parado.fbk"));
    roteiro->arquivos = {destino};
    roteiro->mensagens.clear();
    return destino;
  }

  THostilTeste hostil;
};

// The user's own server is unreachable: the retries go to the maker's hosts with the maker's
// account, and a maker's host that refuses TLS gets no login at all.
TEST_F(JanelaConfianca, CredenciaisDoUsuarioSoVaoAoServidorDoUsuario) {
  const QString servidorSemTLS = QStringLiteral("127.0.0.1:%1").arg(hostil.portaSemTLS);
  configurarFabricante(servidorSemTLS, servidorSemTLS, QStringLiteral("conta-do-fabricante"),
                       QStringLiteral("senha-do-fabricante"));
  configurarExterno(QStringLiteral("127.0.0.2"), 21, QStringLiteral("conta-do-cliente"),
                    QStringLiteral("senha-do-cliente"));
  conectarExterno();
  acionar("mmFTPTamaskel");

  const QByteArray recebido = hostil.recebido();
  EXPECT_TRUE(recebido.contains("AUTH TLS")) << recebido.constData();
  for (const char* segredo : {"conta-do-cliente", "senha-do-cliente", "PASS", "USER"})
    EXPECT_FALSE(recebido.contains(segredo)) << segredo << " em:\n" << recebido.constData();
  EXPECT_TRUE(linhasLog().join(u'\n').contains(QStringLiteral("não aceitou a conexão segura")));
  EXPECT_FALSE(controle("btnViewFiles")->isEnabled());
}

// The user's server whose key the user trusted, or that agreed to TLS before: a server at its
// address that now refuses AUTH (someone in between) never gets the user's name and password.
TEST_F(JanelaConfianca, ServidorQueJaUsouTLSNaoRecebeLoginSemTLS) {
  const QString servidorSemTLS = QStringLiteral("127.0.0.1:%1").arg(hostil.portaSemTLS);
  configurarFabricante(servidorSemTLS, servidorSemTLS, QStringLiteral("conta-do-fabricante"),
                       QStringLiteral("senha-do-fabricante"));
  const struct {
    const char* chave;
    QString valor;
    const char* usuario;
    const char* senha;
  } casos[] = {{"CHAVETLS", ftp.chavePublica, "conta-com-chave", "senha-com-chave"},
               {"SERVIDORTLS", servidorSemTLS, "conta-com-tls", "senha-com-tls"}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.chave);
    configurarExterno(QStringLiteral("127.0.0.1"), hostil.portaSemTLS, QLatin1String(caso.usuario),
                      QLatin1String(caso.senha));
    TArquivoIni(caminhoConfiguracao())
        .gravarTexto(QStringLiteral("FTP"), QLatin1String(caso.chave), caso.valor);
    conectarExterno();
    const QByteArray recebido = hostil.recebido();
    for (const char* segredo : {caso.usuario, caso.senha, "USER", "PASS"})
      EXPECT_FALSE(recebido.contains(segredo)) << segredo << " em:\n" << recebido.constData();
    EXPECT_TRUE(linhasLog().join(u'\n').contains(QStringLiteral("não aceitou a conexão segura")));
    EXPECT_FALSE(controle("btnViewFiles")->isEnabled());
    TArquivoIni(caminhoConfiguracao())
        .gravarTexto(QStringLiteral("FTP"), QLatin1String(caso.chave), QString());
  }
}

// A server of the user's that agreed to TLS is remembered by its address and port, so the case
// above holds for it from then on.
TEST_F(JanelaConfianca, ServidorProprioQueAceitaTLSFicaLembrado) {
  instalarCliente();
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSemMLSD, ftp.usuario, ftp.senhaUsuario);
  roteiro->respostas = {true};
  conectarExterno();
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
  EXPECT_FALSE(linhasLog().contains(AvisoSemTLS));
  EXPECT_EQ(TArquivoConfiguracao(caminhoConfiguracao()).lerFTP().servidorTLS,
            QStringLiteral("127.0.0.1:%1").arg(ftp.portaSemMLSD));
}

TEST_F(JanelaConfianca, FabricanteImplicitoPorEsquemaOuPorta) {
  instalarCliente();
  for (const QString& host : {QStringLiteral("ftps://localhost:%1").arg(ftp.portaImplicito),
                              QStringLiteral("localhost:%1").arg(ftp.portaExplicito)}) {
    configurarFabricante(host, host, ftp.usuario, ftp.senhaUsuario, ftp.certificadoCA);
    roteiro->mensagens.clear();
    acionar("mmFTPTamaskel");
    esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("FTP conectado com sucesso."));
    EXPECT_FALSE(linhasLog().contains(AvisoSemTLS)) << host.toStdString();
  }
}

TEST_F(JanelaConfianca, ServidorProprioSemTLSAvisaNoLog) {
  conectarCliente();
  EXPECT_TRUE(linhasLog().contains(AvisoSemTLS));
}

// Ticks a 50 ms timer while the window works and presses "Cancelar" 1.5 s in.
class TCliqueCancelar {
 public:
  explicit TCliqueCancelar(QPushButton* cancelar) {
    QObject::connect(&FRelogio, &QTimer::timeout, [this] { ++FBatidas; });
    FRelogio.start(50);
    FClique.setSingleShot(true);
    QObject::connect(&FClique, &QTimer::timeout, [this, cancelar] {
      FDesdeOClique.start();
      cancelar->click();
    });
    FClique.start(1500);
  }

  // The operation ended within a second of the click, and the window kept handling its timers.
  void conferir() const {
    ASSERT_TRUE(FDesdeOClique.isValid()) << "a operação terminou antes do clique";
    EXPECT_LT(FDesdeOClique.elapsed(), 1000);
    EXPECT_GE(FBatidas, 10);  // of about 30 in 1.5 s; a loaded machine skips some
  }

 private:
  int FBatidas = 0;
  QTimer FRelogio;
  QTimer FClique;
  QElapsedTimer FDesdeOClique;
};

// A server that never greets: "Cancelar" ends the connect without a retry, and the panel does not
// call it a transfer.
TEST_F(JanelaConfianca, CancelarEncerraAConexaoSemCongelarAJanela) {
  configurarExterno(QStringLiteral("127.0.0.1"), hostil.portaMudo, ftp.usuario, ftp.senhaUsuario);
  const TCliqueCancelar cancelamento(controle<QPushButton>("btnCancelar"));
  conectarExterno();
  cancelamento.conferir();
  const QStringList log = linhasLog();
  EXPECT_TRUE(log.contains(QStringLiteral("Transferência cancelada")));
  EXPECT_FALSE(log.contains(QStringLiteral("Tentando conectar no endereço alternativo do FTP")));
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Operação cancelada"));
  EXPECT_FALSE(controle("btnViewFiles")->isEnabled());
  EXPECT_TRUE(roteiro->mensagens.empty());
}

// A download that stops moving: "Cancelar" ends it, nothing is left where the file would go and
// the list's controls come back.
TEST_F(JanelaConfianca, CancelarEncerraATransferenciaParada) {
  const QString destino = selecionarArquivoParado();
  const TCliqueCancelar cancelamento(controle<QPushButton>("btnCancelar"));
  clicar("btnDownloadSelected");
  cancelamento.conferir();
  EXPECT_TRUE(linhasLog().contains(QStringLiteral("Transferência cancelada")));
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Transferência cancelada"));
  EXPECT_FALSE(QFileInfo::exists(destino));
  EXPECT_TRUE(controle("btnRefresh")->isEnabled());
  EXPECT_TRUE(roteiro->mensagens.empty());
}

// An upload refused before any byte moved ends with the reason in a box, and the panel says the
// operation failed without calling it a transfer.
TEST_F(JanelaConfianca, FalhaDoEnvioApareceNoPainelENumaCaixa) {
  QDir().mkpath(ftp.home + PastaDoCliente);
  instalarCliente();
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.leitor, ftp.senhaLeitor);
  conectarExterno();
  roteiro->mensagens.clear();
  roteiro->arquivos = {arquivoLocal(QStringLiteral("qmrt_recusado.fbk"), "dados")};
  clicar("btnUpload");
  ASSERT_EQ(roteiro->mensagens.size(), 1u);
  EXPECT_EQ(roteiro->mensagens.back().tipo, TTipoMensagem::Erro);
  EXPECT_FALSE(roteiro->mensagens.back().texto.isEmpty());
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Operação não concluída"));
  EXPECT_TRUE(controle("btnUpload")->isEnabled());
}

TEST_F(JanelaConfianca, SoltarRespeitaAExtensaoPersonalizadaDesdeOInicio) {
  TArquivoIni(caminhoConfiguracao())
      .gravarTexto(QStringLiteral("OUTRAS"), QStringLiteral("EXTENSAO"), QStringLiteral("bkp"));
  conectarCliente();
  soltar({arquivoLocal(QStringLiteral("qmrt_sem_extensao"), "x")});
  esperarMensagem(TTipoMensagem::Erro, QStringLiteral("Extensão do arquivo inválida!"));
  roteiro->mensagens.clear();
  soltar({arquivoLocal(QStringLiteral("qmrt_proprio.bkp"), "proprio")});
  EXPECT_EQ(ler(naPastaCliente(QStringLiteral("qmrt_proprio.bkp"))), QByteArray("proprio"));
}

// The save dialog proposes a file name, never a path the server or the user typed.
TEST_F(JanelaConfianca, SalvarPropoeSoOUltimoSegmentoDoNome) {
  JanelaTeste::abrirJanela();  // no system: corrupted-database mode
  configurarExterno(QStringLiteral("127.0.0.1"), ftp.portaSimples, ftp.usuario, ftp.senhaUsuario);
  conectarExterno();
  controle<QLineEdit>("edtNomeArquivo")->setText(QStringLiteral("../../etc\\cron.d/qmrt.fbk"));
  roteiro->arquivos = {QString()};
  clicar("btnDownloadFinal");
  ASSERT_EQ(roteiro->sugeridos.size(), 1u);
  EXPECT_EQ(roteiro->sugeridos.front(), QStringLiteral("qmrt.fbk"));
}

// A download that stops 1 MiB in: every control the clerk clicks meanwhile starts nothing and
// asks nothing; "Cancelar" then leaves the window as it was before, with nothing at the target;
// a refresh lists, and a download that fits under the stall comes whole.
TEST_F(JanelaConfianca, DuranteUmDownloadParadoNadaMaisComecaECancelarDevolveAJanela) {
  QDir().mkpath(ftp.home + PastaDoCliente);
  const QByteArray pequeno(100000, 's');
  GravarArquivo(ftp.home + PastaDoCliente + QStringLiteral("/qmrt_pequeno.fbk"), pequeno);
  const QString destino = selecionarArquivoParado();
  const QMap<QString, bool> antes = habilitados();
  controle<QPushButton>("btnDownloadSelected")->click();
  auto* barra = controle<QProgressBar>("pgbr");
  ASSERT_TRUE(esperarAte([&] { return barra->value() > 0; }));

  QSignalSpy novos(&janela->controlador(), &TControlador::trabalhoIniciado);
  clicarTudoQueAparece(arquivoLocal(QStringLiteral("qmrt_solto.fbk"), "x"));
  selecionar(QStringLiteral("qmrt_pequeno.fbk"));
  controle<QAction>("miCopiarLink")->trigger();
  EXPECT_EQ(novos.count(), 0);
  EXPECT_TRUE(roteiro->mensagens.empty());
  EXPECT_TRUE(roteiro->perguntas.empty());
  ASSERT_TRUE(janela->controlador().estado().ocupado);

  clicar("btnCancelar");
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Transferência cancelada"));
  EXPECT_FALSE(QFileInfo::exists(destino));
  const QMap<QString, bool> depois = habilitados();
  for (auto estado = antes.cbegin(); estado != antes.cend(); ++estado)
    EXPECT_EQ(depois.value(estado.key()), estado.value()) << estado.key().toStdString();

  clicar("btnRefresh");
  EXPECT_EQ(nomesListados(), QStringList({"qmrt_parado.fbk", "qmrt_pequeno.fbk"}));
  selecionar(QStringLiteral("qmrt_pequeno.fbk"));
  roteiro->arquivos = {local.filePath(QStringLiteral("pequeno.fbk"))};
  clicar("btnDownloadSelected");
  EXPECT_EQ(ler(local.filePath(QStringLiteral("pequeno.fbk"))), pequeno);
}

// Closing the window during a stalled download cancels it and closes within the wait it allows,
// leaving nothing at the target.
TEST_F(JanelaConfianca, FecharDuranteODownloadCancelaEFecha) {
  const QString destino = selecionarArquivoParado();
  controle<QPushButton>("btnDownloadSelected")->click();
  auto* barra = controle<QProgressBar>("pgbr");
  ASSERT_TRUE(esperarAte([&] { return barra->value() > 0; }));

  QElapsedTimer relogio;
  relogio.start();
  janela->close();
  EXPECT_TRUE(
      esperarAte([&] { return !janela->isVisible(); }, TfPrincipal::EsperaFechamentoMs + 1000));
  EXPECT_LT(relogio.elapsed(), TfPrincipal::EsperaFechamentoMs + 1000);
  EXPECT_FALSE(janela->controlador().estado().ocupado);
  EXPECT_FALSE(QFileInfo::exists(destino));
  for (const auto& mensagem : roteiro->mensagens) ADD_FAILURE() << mensagem.texto.toStdString();
}

TEST(TextoAndamento, BytesVelocidadeETempoRestante) {
  QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
  constexpr qint64 MiB = qint64{1024} * 1024;
  const struct {
    qint64 contagem, total, ms;
    const char* esperado;
  } casos[] = {
      {0, 10 * MiB, 0, "0,0 MB de 10,0 MB"},
      {MiB, 10 * MiB, 1000, "1,0 MB de 10,0 MB · 1,0 MB/s · restam 00:09"},
      {3 * MiB / 2, 0, 500, "1,5 MB · 3,0 MB/s"},
      {10 * MiB, 10 * MiB, 4000, "10,0 MB de 10,0 MB · 2,5 MB/s"},
      {MiB, 4000 * MiB, 1000, "1,0 MB de 4.000,0 MB · 1,0 MB/s · restam 1:06:39"},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(TextoAndamento(caso.contagem, caso.total, caso.ms), QString::fromUtf8(caso.esperado));
  QLocale::setDefault(QLocale::c());
}

}  // namespace
