/*
 * Tests the FTP client and the FTP storage layer built on it against local test FTP servers, each
 * reached through its own port in TServidoresFTPTeste, with variants that cut, stall, idle out,
 * lie about sizes, refuse renames or offer hashes. The fixture gives each test a fresh folder
 * under the servers' home folder, which the test fills and inspects through the local file system,
 * and hooks a TAcompanhamentoTeste that records both the server's status lines and the transfer
 * progress events. A test connects, works, then checks the remote files on disk, the local files,
 * the recorded lines and the events. Parameterized suites run one body over connection modes,
 * connection failures, refused certificates and hash checks, and TearDown scans every recorded
 * line for both passwords.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "comum/acompanhamento_teste.h"
#include "comum/arquivos_teste.h"
#include "comum/diario_teste.h"
#include "comum/ftp_teste.h"
#include "comum/nome_caso.h"
#include "transfer/armazenamento_ftp.h"
#include "transfer/cliente_ftp.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Sizes are built from this; the listing test also multiplies it by 1024 * 5 to get a file past 32
// bits.
constexpr qsizetype MiB = qsizetype{1024} * 1024;
// Three MiB, so the cut at BytesAteAQueda (one MiB) falls well inside a transfer of this size and
// some data remains to be resumed.
constexpr qsizetype TamanhoTransferencia = 3 * MiB;
// The cutting server drops a session this far into the first transfer of each file.
constexpr qint64 BytesAteAQueda = MiB;
// The servers report this file bigger than it is, by this much.
const QString TamanhoFalso = QStringLiteral("tamanho_falso.bin");
// The download of TamanhoFalso expects its start event to carry the real size plus this amount:
// for a quarter MiB file, 262144 + 1000000 = 1262144.
constexpr qint64 ExcessoTamanhoFalso = 1000000;
// Text the test looks for in the status lines; it must be present exactly when
// TModoConexao::dadosSemProtecao is set.
const QString NotaDadosSemProtecao = QStringLiteral("PROT P");

// Each size its own data: a file never shares a prefix with one of another size.
QByteArray aleatorio(qsizetype tamanho) {
  // The seed is the size itself, so aleatorio(MiB / 4) is seeded with 262144 and a second call
  // with the same size is seeded the same way.
  return DadosAleatorios(tamanho, static_cast<quint32>(tamanho));
}

// Listening on port 0 lets the system pick a free loopback port; the server closes on return,
// leaving a port with nothing listening. If listen fails, serverPort() gives 0.
quint16 portaSemServidor() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return servidor.serverPort();
}

// Begun with the expected size, counts that grow up to the total, ended.
void conferirTrabalho(const QList<TAcompanhamentoTeste::TEvento>& eventos, TSentido sentido,
                      qint64 esperado, qint64 total) {
  // A start, at least one advance and a finish: three events at least, or the loop below has
  // nothing to check.
  ASSERT_GE(eventos.size(), 3);
  EXPECT_EQ(eventos.first().tipo, 'I');
  // The start value is the size announced for the transfer, which may differ from what arrives, as
  // with TamanhoFalso.
  EXPECT_EQ(eventos.first().valor, esperado);
  EXPECT_EQ(eventos.last().tipo, 'F');
  qint64 contagem = 0;
  // Every event between the first and the last must be an advance whose count rises strictly; e.g.
  // I(3145728), A(65536), …, A(3145728), F passes with total 3145728, while a repeated count
  // fails.
  for (qsizetype i = 1; i + 1 < eventos.size(); ++i) {
    EXPECT_EQ(eventos[i].tipo, 'A');
    EXPECT_GT(eventos[i].valor, contagem);
    contagem = eventos[i].valor;
  }
  // The last advance must land exactly on the bytes that moved; with no advances contagem stays 0.
  EXPECT_EQ(contagem, total);
  // Every event, start and finish included, must carry the direction of the transfer under test.
  for (const auto& evento : eventos) EXPECT_EQ(evento.sentido, sentido);
}

// Each test works in a folder of its own under the servers' home folder, which the test also
// reaches through the local file system.
class TesteClienteFTP : public ::testing::Test {
 protected:
  // Parameterized test names hold a '/' before the case suffix; replacing it keeps the folder a
  // single path segment under the home folder.
  void SetUp() override {
    const ::testing::TestInfo* teste = ::testing::UnitTest::GetInstance()->current_test_info();
    FPasta = QString::fromLatin1(teste->name()).replace(u'/', u'_');
    QDir pasta(local(FPasta));
    // Leftovers from an earlier run of the same test are removed first, so each test starts with
    // an empty folder.
    pasta.removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta.path()));
    // From here every status line and progress event of the client lands in status.
    cliente.setAcompanhamento(&status);
  }

  // Disconnecting first lets the farewell reply reach the log before the scan, so it is scanned
  // too.
  void TearDown() override {
    cliente.desconectar();
    for (const QString& linha : status.linhas) {
      // Both passwords are checked, the reader's too, since one test logs in as the reader.
      EXPECT_FALSE(linha.contains(servidores.senhaUsuario)) << linha.toStdString();
      EXPECT_FALSE(linha.contains(servidores.senhaLeitor)) << linha.toStdString();
    }
  }

  // Maps a path relative to the servers' home folder onto the local file system; the FTP side sees
  // the same path under '/'.
  QString local(const QString& caminho) const { return servidores.home + u'/' + caminho; }

  TConfiguracaoSessaoFTP sessao(quint16 porta, TModoTLS tls = TModoTLS::Opcional) const {
    TConfiguracaoSessaoFTP configuracao;
    configuracao.host = QStringLiteral("localhost");
    configuracao.porta = porta;
    configuracao.usuario = servidores.usuario;
    configuracao.senha = servidores.senhaUsuario;
    configuracao.tls = tls;
    configuracao.certificadoCA = servidores.certificadoCA;
    return configuracao;
  }

  // Connects as the regular user and moves into the test's own folder by its relative name, so
  // remote names used afterwards are relative to it.
  void entrar(quint16 porta, TModoTLS tls = TModoTLS::Opcional) {
    cliente.conectar(sessao(porta, tls));
    cliente.mudarPasta(FPasta);
  }

  // Declared before cliente, status and temporaria, so it is destroyed after all of them.
  TServidoresFTPTeste servidores;
  TAcompanhamentoTeste status;
  // Another name for status, used where the test checks progress events rather than status lines;
  // both read the same object.
  TAcompanhamentoTeste& trabalho = status;
  // Declared after status, so it is destroyed before the tracker whose address it got in SetUp.
  TClienteFTP cliente;
  QTemporaryDir temporaria;
  QString FPasta;
};

// --- Connection modes

struct TModoConexao {
  // Printed by PrintTo and turned into the test name suffix by nomeDaDescricao.
  const char* descricao;
  // A pointer to one port field of TServidoresFTPTeste, read as servidores.*modo.porta, so each
  // case picks a server.
  quint16 TServidoresFTPTeste::*porta;
  TModoTLS tls;
  bool passivo;
  bool dadosSemProtecao;  // the server refuses PROT P, and the status log says so
};

// Lets gtest print a case by its description instead of dumping the struct's bytes.
void PrintTo(const TModoConexao& modo, std::ostream* saida) {
  *saida << modo.descricao;
}

class TesteModoConexao : public TesteClienteFTP,
                         public ::testing::WithParamInterface<TModoConexao> {};

// Uploads then downloads the same 3 MiB in the given mode, checking the progress events of each
// direction, both copies byte for byte, the PROT P note, the login reply, and that the farewell is
// the last line after disconnecting.
TEST_P(TesteModoConexao, EnviaEBaixaOMesmoConteudo) {
  const TModoConexao& modo = GetParam();
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.*modo.porta, modo.tls);
  configuracao.modoPassivo = modo.passivo;
  cliente.conectar(configuracao);
  ASSERT_TRUE(cliente.conectado());
  cliente.mudarPasta(FPasta);
  const QByteArray dados = aleatorio(TamanhoTransferencia);
  const QString origem = temporaria.filePath(QStringLiteral("origem.bin"));
  const QString destino = temporaria.filePath(QStringLiteral("destino.bin"));
  GravarArquivo(origem, dados);

  cliente.enviar(origem, QStringLiteral("dados.bin"));
  conferirTrabalho(trabalho.eventos, TSentido::Envio, dados.size(), dados.size());
  // Cleared so the download's events are checked on their own; otherwise the upload's events would
  // sit at the front.
  trabalho.eventos.clear();
  cliente.baixar(QStringLiteral("dados.bin"), destino);
  conferirTrabalho(trabalho.eventos, TSentido::Recebimento, dados.size(), dados.size());

  // Reads the uploaded file straight from the server's disk, not back over FTP.
  EXPECT_TRUE(LerArquivo(local(FPasta + QStringLiteral("/dados.bin"))) == dados);
  EXPECT_TRUE(LerArquivo(destino) == dados);
  EXPECT_EQ(status.contem(NotaDadosSemProtecao), modo.dadosSemProtecao);
  EXPECT_TRUE(status.contem(QStringLiteral("Login successful.")));
  cliente.desconectar();
  EXPECT_FALSE(cliente.conectado());
  EXPECT_EQ(status.linhas.last(), QStringLiteral("Goodbye."));
}

using TS = TServidoresFTPTeste;

// Test names: the description.
template <typename Caso>
std::string nomeDaDescricao(const ::testing::TestParamInfo<Caso>& caso) {
  // The description passes through NomeDeCaso to become the test name suffix.
  return NomeDeCaso(QString::fromUtf8(caso.param.descricao));
}

// Six modes; both unprotected-data cases use portaSemMLSD, whose server refuses PROT P, once with
// TLS optional and once with TLS required.
INSTANTIATE_TEST_SUITE_P(
    Modos, TesteModoConexao,
    ::testing::Values(
        TModoConexao{"ftp passivo", &TS::portaSimples, TModoTLS::Opcional, true, false},
        TModoConexao{"ftp ativo", &TS::portaSimples, TModoTLS::Opcional, false, false},
        TModoConexao{"tls explícito", &TS::portaExplicito, TModoTLS::Explicito, true, false},
        TModoConexao{"tls implícito", &TS::portaImplicito, TModoTLS::Implicito, true, false},
        TModoConexao{"tls opcional e dados sem proteção", &TS::portaSemMLSD, TModoTLS::Opcional,
                     true, true},
        TModoConexao{"tls exigido e dados sem proteção", &TS::portaSemMLSD, TModoTLS::Explicito,
                     true, true}),
    nomeDaDescricao<TModoConexao>);

// An upload and a listing in each kind of connection: the diagnostic log holds the commands and
// the replies as they crossed, the password never, and no byte of the data.
class TesteDiarioFTP : public TesteClienteFTP,
                       public ::testing::WithParamInterface<TModoConexao> {};

// The diagnostic log is captured from before the connection to after the disconnect, over one
// upload and one listing.
TEST_P(TesteDiarioFTP, ComandosERespostasSemSenhaNemDados) {
  const TDiarioTeste diario;
  cliente.conectar(sessao(servidores.*GetParam().porta, GetParam().tls));
  cliente.mudarPasta(FPasta);
  const QString origem = temporaria.filePath(QStringLiteral("origem.bin"));
  GravarArquivo(origem, "conteudo-que-nao-vai-ao-registro");
  cliente.enviar(origem, QStringLiteral("dados.bin"));
  // The listing is made so its data crosses a data connection whose content must stay out of the
  // log.
  ASSERT_EQ(cliente.listar().size(), 1);
  cliente.desconectar();

  const QString texto = diario.texto();
  for (const QString& trecho :
       {QStringLiteral("FTP conectando a "),
        QStringLiteral("FTP > USER %1").arg(servidores.usuario), QStringLiteral("FTP > PASS ****"),
        QStringLiteral("FTP < 230 Login successful."), QStringLiteral("FTP > STOR "),
        QStringLiteral("FTP < 226 "), QStringLiteral("FTP > QUIT")})
    EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n" << texto.toStdString();
  // presentes gives the strings that occur in the log; an empty list means neither the password,
  // nor the file's content, nor the MLSD fact text "type=file" from the listing's data was
  // written.
  EXPECT_EQ(diario.presentes({servidores.senhaUsuario, QStringLiteral("conteudo-que-nao-vai"),
                              QStringLiteral("type=file")}),
            QStringList())
      << texto.toStdString();
}

// Only the three kinds of control connection are run here; active mode and the unprotected-data
// servers are left to the suite above.
INSTANTIATE_TEST_SUITE_P(Modos, TesteDiarioFTP,
                         ::testing::Values(TModoConexao{"ftp passivo", &TS::portaSimples,
                                                        TModoTLS::Opcional, true, false},
                                           TModoConexao{"tls explícito", &TS::portaExplicito,
                                                        TModoTLS::Explicito, true, false},
                                           TModoConexao{"tls implícito", &TS::portaImplicito,
                                                        TModoTLS::Implicito, true, false}),
                         nomeDaDescricao<TModoConexao>);

// libcurl 7.87 and 7.88 (Debian 12) stall on protected data connections in active mode.
TEST_F(TesteClienteFTP, ModoAtivoComTLSSoComLibcurlQueOSuporta) {
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.portaExplicito, TModoTLS::Explicito);
  configuracao.modoPassivo = false;
  // version_num packs major, minor and patch as 0xXXYYZZ, so 0x075700 is 7.87.0 and 0x080000 is
  // 8.0.0; the range between them is the one the comment above names.
  const unsigned versao = curl_version_info(CURLVERSION_NOW)->version_num;
  if (versao < 0x075700 || versao >= 0x080000) {
    // Outside that range an active TLS session must work end to end, including the data connection
    // of the listing of the empty folder.
    cliente.conectar(configuracao);
    cliente.mudarPasta(FPasta);
    EXPECT_TRUE(cliente.listar().isEmpty());
    return;
  }
  // Inside that range the client must refuse to connect and say why.
  try {
    cliente.conectar(configuracao);
    FAIL() << "conectou";
  } catch (const EFTPErro& erro) {
    EXPECT_TRUE(erro.mensagem().startsWith(QStringLiteral("O modo ativo com TLS não funciona")))
        << erro.what();
  }
  EXPECT_FALSE(cliente.conectado());
}

// --- Connections that fail

struct TFalhaConexao {
  const char* descricao;
  // Changes one thing in an otherwise working configuration to cause the failure under test.
  std::function<void(TConfiguracaoSessaoFTP&, const TServidoresFTPTeste&)> ajustar;
  QString mensagem;
  // Used where the message ends with details from libcurl that vary between systems.
  bool inicioApenas;  // the message starts with mensagem; libcurl's details follow
};

void PrintTo(const TFalhaConexao& falha, std::ostream* saida) {
  *saida << falha.descricao;
}

class TesteFalhaConexao : public TesteClienteFTP,
                          public ::testing::WithParamInterface<TFalhaConexao> {};

// Each case must throw EFTPErro from conectar with its message and leave the client disconnected.
TEST_P(TesteFalhaConexao, InformaOMotivo) {
  const TFalhaConexao& falha = GetParam();
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.portaSimples);
  falha.ajustar(configuracao, servidores);
  try {
    cliente.conectar(configuracao);
    FAIL() << "conectou";
  } catch (const EFTPErro& erro) {
    if (falha.inicioApenas)
      EXPECT_TRUE(erro.mensagem().startsWith(falha.mensagem)) << erro.what();
    else
      EXPECT_EQ(erro.mensagem(), falha.mensagem);
  }
  EXPECT_FALSE(cliente.conectado());
}

// Five causes: a wrong password, a port with nothing listening, port zero, TLS required of a plain
// server, and a user name carrying a line break.
INSTANTIATE_TEST_SUITE_P(
    Falhas, TesteFalhaConexao,
    ::testing::Values(
        TFalhaConexao{"senha errada",
                      [](TConfiguracaoSessaoFTP& c, const TS&) { c.senha = QStringLiteral("x"); },
                      QStringLiteral("Authentication failed."), false},
        TFalhaConexao{"porta sem servidor",
                      [](TConfiguracaoSessaoFTP& c, const TS&) { c.porta = portaSemServidor(); },
                      QStringLiteral("Não foi possível conectar ao servidor FTP: "), true},
        TFalhaConexao{"porta zero", [](TConfiguracaoSessaoFTP& c, const TS&) { c.porta = 0; },
                      QStringLiteral("Porta inválida: 0"), false},
        TFalhaConexao{"tls exigido de servidor sem tls",
                      [](TConfiguracaoSessaoFTP& c, const TS&) { c.tls = TModoTLS::Explicito; },
                      QStringLiteral("O servidor não aceitou a conexão segura (TLS)"), true},
        TFalhaConexao{"usuário com quebra de linha",
                      [](TConfiguracaoSessaoFTP& c, const TS&) {
                        // A CR LF followed by a command: sent as is it would reach the server as a
                        // second command line, so the client must refuse the name.
                        c.usuario = QStringLiteral("usuario\r\nDELE x");
                      },
                      QStringLiteral("Nome com quebra de linha não é aceito"), true}),
    nomeDaDescricao<TFalhaConexao>);

// --- Certificates

struct TCertificadoRecusado {
  const char* descricao;
  // Breaks exactly one thing the certificate check relies on.
  std::function<void(TConfiguracaoSessaoFTP&, const TServidoresFTPTeste&)> ajustar;
};

void PrintTo(const TCertificadoRecusado& caso, std::ostream* saida) {
  *saida << caso.descricao;
}

class TesteCertificadoRecusado : public TesteClienteFTP,
                                 public ::testing::WithParamInterface<TCertificadoRecusado> {};

// The exception must carry the server's public key and fingerprint, so the user can see which key
// was refused.
TEST_P(TesteCertificadoRecusado, MostraAChaveDoServidorSemEnviarCredenciais) {
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.portaExplicito, TModoTLS::Explicito);
  GetParam().ajustar(configuracao, servidores);
  try {
    cliente.conectar(configuracao);
    FAIL() << "conectou";
  } catch (const EFTPCertificadoNaoConfiavel& erro) {
    EXPECT_EQ(erro.chavePublica(), servidores.chavePublica);
    EXPECT_EQ(erro.impressaoDigital(), servidores.impressaoDigital);
  }
  EXPECT_FALSE(cliente.conectado());
  // No reply to USER or PASS: the credentials never left.
  EXPECT_FALSE(status.contem(QStringLiteral("send password")))
      << status.linhas.join(u'\n').toStdString();
  EXPECT_FALSE(status.contem(QStringLiteral("Login successful")));
}

// Certificate checks under explicit TLS, implicit TLS and optional TLS; in each the connection
// must be refused.
INSTANTIATE_TEST_SUITE_P(
    Casos, TesteCertificadoRecusado,
    ::testing::Values(
        TCertificadoRecusado{"autoridade desconhecida",
                             [](TConfiguracaoSessaoFTP& c, const TS&) { c.certificadoCA.clear(); }},
        TCertificadoRecusado{
            "nome diferente do certificado",
            [](TConfiguracaoSessaoFTP& c, const TS&) { c.host = QStringLiteral("127.0.0.1"); }},
        TCertificadoRecusado{"chave fixa de outro servidor",
                             [](TConfiguracaoSessaoFTP& c, const TS&) {
                               // A pin that is not the server's key, so the key check fails even
                               // with the CA and name correct.
                               c.chavePublicaFixa = QStringLiteral(
                                   "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=");
                             }},
        TCertificadoRecusado{"tls implícito com autoridade desconhecida",
                             [](TConfiguracaoSessaoFTP& c, const TS& s) {
                               c.porta = s.portaImplicito;
                               c.tls = TModoTLS::Implicito;
                               // In implicit mode the TLS handshake comes first on the connection,
                               // so the refusal happens there.
                               c.certificadoCA.clear();
                             }},
        TCertificadoRecusado{"tls opcional com autoridade desconhecida",
                             [](TConfiguracaoSessaoFTP& c, const TS&) {
                               c.tls = TModoTLS::Opcional;
                               // With TLS optional, an offered certificate that fails the check
                               // still ends the connection instead of falling back to plain FTP.
                               c.certificadoCA.clear();
                             }}),
    nomeDaDescricao<TCertificadoRecusado>);

// With the server's key pinned, neither an IP host (which fails the name check) nor a missing CA
// stops the connection.
TEST_F(TesteClienteFTP, ChaveFixaDispensaAutoridadeENome) {
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.portaExplicito, TModoTLS::Explicito);
  configuracao.host = QStringLiteral("127.0.0.1");
  configuracao.certificadoCA.clear();
  configuracao.chavePublicaFixa = servidores.chavePublica;
  cliente.conectar(configuracao);
  cliente.mudarPasta(FPasta);
  EXPECT_TRUE(cliente.listar().isEmpty());  // a data connection under the same pin
}

// --- Commands

TEST_F(TesteClienteFTP, PastasCriaEntraEInformaAAtual) {
  // Checks MKD on a new and an existing name, CWD relative and absolute, and what PWD reports,
  // including a folder name with quotes.
  entrar(servidores.portaSimples);
  const QString base = u'/' + FPasta;
  cliente.criarPasta(QStringLiteral("nova pasta"));
  try {
    cliente.criarPasta(QStringLiteral("nova pasta"));
    FAIL() << "criou de novo";
  } catch (const EFTPErro& erro) {
    // The server's own reply text becomes the exception message.
    EXPECT_EQ(erro.mensagem(), QStringLiteral("File exists."));
  }
  cliente.mudarPasta(QStringLiteral("nova pasta"));
  EXPECT_EQ(cliente.pastaAtual(), base + QStringLiteral("/nova pasta"));
  cliente.criarPasta(QStringLiteral("com \"aspas\""));
  cliente.mudarPasta(QStringLiteral("com \"aspas\""));
  // PWD replies with embedded quotes doubled; pastaAtual must give the name with single quotes, as
  // created.
  EXPECT_EQ(cliente.pastaAtual(), base + QStringLiteral("/nova pasta/com \"aspas\""));
  cliente.mudarPasta(QStringLiteral("/"));
  EXPECT_EQ(cliente.pastaAtual(), QStringLiteral("/"));
  // A failed CWD is an ordinary server refusal: it throws, and the session stays connected.
  EXPECT_THROW(cliente.mudarPasta(QStringLiteral("não existe")), EFTPErro);
  EXPECT_TRUE(cliente.conectado());
}

// Logs in as the reader, who may list but not change the folder.
TEST_F(TesteClienteFTP, UsuarioSemPermissaoRecebeAResposta) {
  GravarArquivo(local(FPasta + QStringLiteral("/fica.txt")), "fica");
  TConfiguracaoSessaoFTP configuracao = sessao(servidores.portaSimples);
  configuracao.usuario = servidores.leitor;
  configuracao.senha = servidores.senhaLeitor;
  cliente.conectar(configuracao);
  cliente.mudarPasta(FPasta);
  for (const auto& operacao : std::initializer_list<std::function<void()>>{
           [&] { cliente.criarPasta(QStringLiteral("nova")); },
           [&] { cliente.excluir(QStringLiteral("fica.txt")); }}) {
    try {
      operacao();
      // ADD_FAILURE rather than FAIL so the loop goes on to the next operation.
      ADD_FAILURE() << "o servidor aceitou";
    } catch (const EFTPErro& erro) {
      EXPECT_EQ(erro.mensagem(), QStringLiteral("Not enough privileges."));
    }
  }
  // The refused delete left the file on the server's disk.
  EXPECT_TRUE(QFile::exists(local(FPasta + QStringLiteral("/fica.txt"))));
}

TEST_F(TesteClienteFTP, TamanhoEExclusao) {
  GravarArquivo(local(FPasta + QStringLiteral("/arquivo.txt")), QByteArray(1234, 'x'));
  entrar(servidores.portaSimples);
  // The size queries below run after a listing, with the server in ASCII mode, and must still give
  // byte sizes.
  cliente.listar();  // leaves the server in ASCII mode
  EXPECT_EQ(cliente.tamanho(QStringLiteral("arquivo.txt")), 1234);
  // An absolute remote path gives the same size as the relative name.
  EXPECT_EQ(cliente.tamanho(u'/' + FPasta + QStringLiteral("/arquivo.txt")), 1234);
  // A missing file gives -1 instead of an exception.
  EXPECT_EQ(cliente.tamanho(QStringLiteral("nada.txt")), -1);
  cliente.excluir(QStringLiteral("arquivo.txt"));
  EXPECT_FALSE(QFile::exists(local(FPasta + QStringLiteral("/arquivo.txt"))));
  try {
    cliente.excluir(QStringLiteral("arquivo.txt"));
    FAIL() << "excluiu de novo";
  } catch (const EFTPErro& erro) {
    EXPECT_EQ(erro.mensagem(), QStringLiteral("No such file or directory."));
  }
}

// Every named operation must refuse a name holding a line break, with both CR LF and LF alone, and
// nothing may reach the server.
TEST_F(TesteClienteFTP, NomesComQuebraDeLinhaNaoChegamAoServidor) {
  GravarArquivo(local(FPasta + QStringLiteral("/alvo.txt")), "alvo");
  const QString origem = temporaria.filePath(QStringLiteral("origem.txt"));
  GravarArquivo(origem, "origem");
  entrar(servidores.portaSimples);
  const qsizetype linhasAntes = status.linhas.size();
  for (const QString& nome :
       {QStringLiteral("x\r\nDELE alvo.txt"), QStringLiteral("x\nDELE alvo.txt")}) {
    EXPECT_THROW(cliente.mudarPasta(nome), EFTPErro);
    EXPECT_THROW(cliente.criarPasta(nome), EFTPErro);
    EXPECT_THROW(cliente.excluir(nome), EFTPErro);
    EXPECT_THROW(cliente.tamanho(nome), EFTPErro);
    EXPECT_THROW(cliente.baixar(nome, temporaria.filePath(QStringLiteral("x"))), EFTPErro);
    EXPECT_THROW(cliente.enviar(origem, nome), EFTPErro);
  }
  // No new status line means no command was sent for any of the twelve refused calls.
  EXPECT_EQ(status.linhas.size(), linhasAntes);
  EXPECT_TRUE(QFile::exists(local(FPasta + QStringLiteral("/alvo.txt"))));
}

// --- Transfers that fail

TEST_F(TesteClienteFTP, DownloadQueFalhaNaoTocaNoArquivoLocal) {
  // The server reports this file as 1000000 bytes bigger than the quarter MiB it holds, so its
  // download comes up short.
  GravarArquivo(local(FPasta + u'/' + TamanhoFalso), aleatorio(MiB / 4));
  const QString destino = temporaria.filePath(QStringLiteral("backup.fbk"));
  GravarArquivo(destino, "conteúdo anterior");
  entrar(servidores.portaSimples);
  struct {
    QString remoto;
    bool dadosChegam;
  } const casos[] = {{QStringLiteral("nada.bin"), false}, {TamanhoFalso, true}};
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.remoto.toStdString());
    trabalho.eventos.clear();
    // Both fail before the destination is replaced, so it keeps its old content.
    EXPECT_THROW(cliente.baixar(caso.remoto, destino), EFTPErro);
    EXPECT_EQ(LerArquivo(destino), QByteArray("conteúdo anterior"));
    // What arrived waits in a temporary for the next attempt to resume.
    EXPECT_EQ(QDir(temporaria.path()).entryList({"backup.fbk.*.tmk-parte"}, QDir::Files).size(),
              caso.dadosChegam ? 1 : 0);
    // The destination plus, for the short download, its partial file: 2 files, otherwise 1.
    EXPECT_EQ(QDir(temporaria.path()).entryList(QDir::Files).size(), caso.dadosChegam ? 2 : 1);
    if (caso.dadosChegam)
      conferirTrabalho(trabalho.eventos, TSentido::Recebimento, MiB / 4 + ExcessoTamanhoFalso,
                       MiB / 4);
    else
      EXPECT_TRUE(trabalho.eventos.isEmpty());
  }
}

// The upload's size is checked against what the server reports, and here the server's answer is
// wrong, so the upload must not count as complete.
TEST_F(TesteClienteFTP, EnvioSoTemSucessoComOTamanhoConferido) {
  const QString origem = temporaria.filePath(QStringLiteral("origem.bin"));
  GravarArquivo(origem, aleatorio(MiB / 10));
  entrar(servidores.portaSimples);
  try {
    cliente.enviar(origem, TamanhoFalso);
    FAIL() << "envio dado como completo";
  } catch (const EConferencia& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("não se completou"))) << erro.what();
  }
  const qsizetype linhasAntes = status.linhas.size();
  // A missing local file fails before anything is sent: no status line and no remote file.
  EXPECT_THROW(cliente.enviar(temporaria.filePath(QStringLiteral("não existe.bin")),
                              QStringLiteral("novo.bin")),
               EFTPErro);
  EXPECT_EQ(status.linhas.size(), linhasAntes);
  EXPECT_FALSE(QFile::exists(local(FPasta + QStringLiteral("/novo.bin"))));
}

// The first progress event disconnects the client from inside the download.
TEST_F(TesteClienteFTP, DesconectarDuranteODownloadInterrompeSemTocarNoArquivoLocal) {
  GravarArquivo(local(FPasta + QStringLiteral("/grande.bin")), aleatorio(8 * MiB));
  const QString destino = temporaria.filePath(QStringLiteral("grande.bin"));
  GravarArquivo(destino, "anterior");
  entrar(servidores.portaSimples);
  trabalho.aoAvancar = [&](qint64) { cliente.desconectar(); };
  // A disconnect during the transfer surfaces as a cancellation, not as a server error.
  EXPECT_THROW(cliente.baixar(QStringLiteral("grande.bin"), destino), ECancelado);
  EXPECT_FALSE(cliente.conectado());
  EXPECT_EQ(LerArquivo(destino), QByteArray("anterior"));
  ASSERT_FALSE(trabalho.eventos.isEmpty());
  // Even a cancelled transfer closes with a finish event.
  EXPECT_EQ(trabalho.eventos.last().tipo, 'F');
}

TEST_F(TesteClienteFTP, OutraOperacaoDuranteATransferenciaERecusada) {
  const QByteArray dados = aleatorio(MiB);
  GravarArquivo(local(FPasta + QStringLiteral("/arquivo.bin")), dados);
  const QString destino = temporaria.filePath(QStringLiteral("arquivo.bin"));
  entrar(servidores.portaSimples);
  QStringList recusas;
  // Tries a listing from inside the progress callback, during the download.
  trabalho.aoAvancar = [&](qint64) {
    try {
      cliente.listar();
    } catch (const EFTPErro& erro) {
      recusas << erro.mensagem();
    }
  };
  // The refused listing must not disturb the download, which completes intact.
  cliente.baixar(QStringLiteral("arquivo.bin"), destino);
  EXPECT_TRUE(LerArquivo(destino) == dados);
  ASSERT_FALSE(recusas.isEmpty());
  // front() checks the first refusal; more may follow, one per progress event.
  EXPECT_EQ(recusas.front(), QStringLiteral("Outra operação FTP está em andamento."));
  EXPECT_TRUE(cliente.conectado());
}

// The client must not log in again by itself after the server drops it, since a new session would
// start in the home folder, not in the test's.
TEST_F(TesteClienteFTP, ConexaoQueCaiNaoVoltaSozinhaEmOutraPasta) {
  entrar(servidores.portaOciosa);
  QThread::msleep(1500);  // the server drops sessions idle for a second
  EXPECT_THROW(cliente.criarPasta(QStringLiteral("depois")), EFTPErro);
  EXPECT_FALSE(cliente.conectado());
  // Neither in the home folder, where a silent new session would be, nor in the test folder.
  EXPECT_FALSE(QFileInfo::exists(local(QStringLiteral("depois"))));
  EXPECT_FALSE(QFileInfo::exists(local(FPasta + QStringLiteral("/depois"))));
}

// --- Listings

QList<TEntradaFTP> ordenadas(QList<TEntradaFTP> entradas) {
  // Takes the list by value and sorts it by name, so listings from two servers can be compared
  // entry by entry.
  std::sort(entradas.begin(), entradas.end(),
            [](const TEntradaFTP& a, const TEntradaFTP& b) { return a.nome < b.nome; });
  return entradas;
}

QDateTime aoMinuto(const QDateTime& momento) {
  // Truncates to the minute and labels the result UTC; the LIST listing is compared against this.
  return {momento.date(), QTime(momento.time().hour(), momento.time().minute()), Qt::UTC};
}

TEST_F(TesteClienteFTP, ListagemPorMLSDEPorLISTTrazAsMesmasEntradas) {
  GravarArquivo(local(FPasta + QStringLiteral("/ação.txt")), "12345");
  GravarArquivo(local(FPasta + QStringLiteral("/com espaço.bin")), QByteArray(1000, 'x'));
  ASSERT_TRUE(QDir().mkdir(local(FPasta + QStringLiteral("/sub"))));
  QFile grande(local(FPasta + QStringLiteral("/grande.iso")));
  // resize extends the new empty file to 5 GiB without writing its bytes, giving a size that does
  // not fit in 32 bits.
  ASSERT_TRUE(grande.open(QIODevice::WriteOnly) && grande.resize(MiB * 1024 * 5));
  grande.close();

  entrar(servidores.portaSimples);
  // The same folder is listed through a server with MLSD and through one without it, which answers
  // by LIST.
  const QList<TEntradaFTP> porMLSD = ordenadas(cliente.listar());
  entrar(servidores.portaSemMLSD);
  const QList<TEntradaFTP> porLIST = ordenadas(cliente.listar());

  QStringList nomes;
  for (const TEntradaFTP& entrada : porMLSD) nomes << entrada.nome;
  // Sorted by UTF-16 code units; index 2 is grande.iso, whose size is checked below.
  EXPECT_EQ(nomes, QStringList({"ação.txt", "com espaço.bin", "grande.iso", "sub"}));
  ASSERT_EQ(porLIST.size(), porMLSD.size());
  for (qsizetype i = 0; i < porMLSD.size(); ++i) {
    SCOPED_TRACE(porMLSD[i].nome.toStdString());
    EXPECT_EQ(porLIST[i].nome, porMLSD[i].nome);
    EXPECT_EQ(porLIST[i].tipo, porMLSD[i].tipo);
    // Sizes are compared for files only.
    if (porMLSD[i].tipo == TEntradaFTP::TTipo::Arquivo) {
      EXPECT_EQ(porLIST[i].tamanho, porMLSD[i].tamanho);
    }
    EXPECT_EQ(porLIST[i].modificacao, aoMinuto(porMLSD[i].modificacao));
  }
  // 1048576 * 1024 * 5 = 5368709120 must come through the MLSD listing whole.
  EXPECT_EQ(porMLSD[2].tamanho, MiB * 1024 * 5);
  // Listings produce no progress events.
  EXPECT_TRUE(trabalho.eventos.isEmpty());
}

// --- Names that leave the client folder

TEST_F(TesteClienteFTP, NomesForaDaPastaDoClienteSaoRecusadosSemIrAoServidor) {
  // fora.txt sits in the home folder, one level above the test folder, as the target of a
  // traversal.
  GravarArquivo(local(QStringLiteral("fora.txt")), "fora");
  GravarArquivo(local(FPasta + QStringLiteral("/a..b.txt")), "dentro");
  const QString origem = temporaria.filePath(QStringLiteral("origem.txt"));
  GravarArquivo(origem, "origem");
  // The storage layer, not the bare client, must refuse these names before any command is sent.
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  armazenamento.conectar(sessao(servidores.portaSimples), QStringLiteral("localhost"));
  armazenamento.abrirPasta(u'/' + FPasta);
  const qsizetype linhasAntes = status.linhas.size();
  for (const QString& nome :
       {QStringLiteral("../fora.txt"), QStringLiteral("sub/x.txt"), QStringLiteral("sub\\x.txt"),
        QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("a\tb"),
        QStringLiteral("a\x01") + u'b', QStringLiteral("a\r\nDELE b")}) {
    SCOPED_TRACE(nome.toStdString());
    // Each name fails the name check and each of the five operations throws EUserWarning.
    EXPECT_FALSE(NomeRemotoSeguro(nome));
    for (const auto& operacao : std::initializer_list<std::function<void()>>{
             [&] { armazenamento.tamanho(nome); }, [&] { armazenamento.enviar(origem, nome); },
             [&] { armazenamento.baixar(nome, temporaria.filePath(QStringLiteral("x"))); },
             [&] { armazenamento.excluir(nome); },
             [&] { armazenamento.linkCompartilhado(nome); }}) {
      try {
        operacao();
        ADD_FAILURE() << "aceito";
      } catch (const EUserWarning& erro) {
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("não é aceito"))) << erro.what();
      }
    }
  }
  EXPECT_EQ(status.linhas.size(), linhasAntes);
  EXPECT_EQ(LerArquivo(local(QStringLiteral("fora.txt"))), QByteArray("fora"));
  // Two dots inside a name are not a parent reference, so this name is accepted and sized:
  // "dentro" is 6 bytes.
  EXPECT_TRUE(NomeRemotoSeguro(QStringLiteral("a..b.txt")));
  EXPECT_EQ(armazenamento.tamanho(QStringLiteral("a..b.txt")), 6);
}

// --- Uploads that replace a file

qint64 bytesContados(const TServidoresFTPTeste& servidores, const QString& pasta) {
  // Reads the number in the file named after the folder under servidores.contagem, used by the
  // tests as the data bytes the servers moved for that folder; 0 if the file cannot be opened.
  QFile arquivo(servidores.contagem + u'/' + pasta);
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().toLongLong() : 0;
}

// portaQueda drops the session one MiB into the first transfer of each file, so the first upload
// fails and the second attempt must resume.
TEST_F(TesteClienteFTP, SubstituicaoCortadaMantemOAntigoEOutraTentativaContinua) {
  const QByteArray antigo = aleatorio(MiB / 2);
  const QByteArray novo = aleatorio(TamanhoTransferencia);
  const QString alvo = local(FPasta + QStringLiteral("/backup.fbk"));
  GravarArquivo(alvo, antigo);
  const QString origem = temporaria.filePath(QStringLiteral("backup.fbk"));
  GravarArquivo(origem, novo);
  entrar(servidores.portaQueda);

  EXPECT_THROW(cliente.enviar(origem, QStringLiteral("backup.fbk")), EFTPErro);
  EXPECT_FALSE(cliente.conectado());
  // The cut upload never replaced the old file.
  EXPECT_TRUE(LerArquivo(alvo) == antigo);
  entrar(servidores.portaQueda);
  QStringList nomes;
  for (const TEntradaFTP& entrada : cliente.listar()) nomes << entrada.nome;
  // The partial upload is kept under a name the listing does not show.
  EXPECT_EQ(nomes, QStringList({"backup.fbk"}));  // the temporary stays out of sight

  const qint64 antes = bytesContados(servidores, FPasta);
  cliente.enviar(origem, QStringLiteral("backup.fbk"));
  EXPECT_TRUE(LerArquivo(alvo) == novo);
  // The second attempt must move fewer than 3145728 - 524288 = 2621440 bytes, so at least half a
  // MiB of the cut attempt was reused.
  EXPECT_LT(bytesContados(servidores, FPasta) - antes, novo.size() - BytesAteAQueda / 2);
  // After the replacement only the target remains, hidden files included: the partial upload was
  // renamed or removed.
  EXPECT_EQ(QDir(local(FPasta)).entryList(QDir::Files | QDir::Hidden), QStringList({"backup.fbk"}));
}

// Names of the current folder's listing, sorted.
QStringList nomesListados(TClienteFTP& cliente) {
  QStringList nomes;
  for (const TEntradaFTP& entrada : cliente.listar()) nomes << entrada.nome;
  nomes.sort();
  return nomes;
}

// The old file deleted and the new one's name refused again and again: the upload is told where
// it stayed, and the listing shows it.
TEST_F(TesteClienteFTP, NomeRecusadoDepoisDeExcluirOAntigoDizOndeFicouOEnvio) {
  const QByteArray novo = aleatorio(MiB / 4);
  GravarArquivo(local(FPasta + QStringLiteral("/preso.fbk")), "antigo");
  const QString origem = temporaria.filePath(QStringLiteral("preso.fbk"));
  GravarArquivo(origem, novo);
  // On portaHash the rename to preso.fbk is refused, so the upload fails after the old file is
  // gone.
  entrar(servidores.portaHash);
  try {
    cliente.enviar(origem, QStringLiteral("preso.fbk"));
    ADD_FAILURE() << "aceito";
  } catch (const EFTPErro& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("ficou no servidor como .tmk-envio.")))
        << erro.what();
  }
  const QStringList nomes = nomesListados(cliente);
  ASSERT_EQ(nomes.size(), 1);
  EXPECT_TRUE(nomes.front().startsWith(QStringLiteral(".tmk-envio.")));
  EXPECT_TRUE(LerArquivo(local(FPasta + u'/' + nomes.front())) == novo);
  // The status log shows the refusing reply three times, once per rename attempt.
  EXPECT_EQ(status.linhas.filter(QStringLiteral("being used")).size(), 3)
      << status.linhas.join(u'\n').toStdString();
}

// The temporary gone when its rename comes (another uploader of the same file renamed it first):
// the target, which may be that uploader's checked file, is left as it is.
TEST_F(TesteClienteFTP, TemporarioLevadoAntesDoNomeNaoApagaOAlvo) {
  // The server takes the temporary away before the rename to levado.fbk.
  GravarArquivo(local(FPasta + QStringLiteral("/levado.fbk")), "do outro");
  const QString origem = temporaria.filePath(QStringLiteral("levado.fbk"));
  GravarArquivo(origem, aleatorio(MiB / 4));
  entrar(servidores.portaHash);
  // The upload must fail, yet the target must keep the other uploader's content.
  EXPECT_THROW(cliente.enviar(origem, QStringLiteral("levado.fbk")), EFTPErro);
  EXPECT_EQ(LerArquivo(local(FPasta + QStringLiteral("/levado.fbk"))), QByteArray("do outro"));
}

// A server that tells neither size nor hash: a new name is taken unchecked, as nothing is lost;
// an old file is never replaced by bytes nobody checked, and both stay.
TEST_F(TesteClienteFTP, SemTamanhoNemHashNadaESubstituidoSemConferir) {
  const QByteArray novo = aleatorio(MiB / 4);
  const QString alvo = local(FPasta + QStringLiteral("/base.fbk"));
  const QString origem = temporaria.filePath(QStringLiteral("base.fbk"));
  GravarArquivo(origem, novo);
  // portaSemTamanho answers neither size nor hash queries.
  entrar(servidores.portaSemTamanho);
  // With no old file at base.fbk, the unchecked upload takes the name and the status log says it
  // was not checked.
  cliente.enviar(origem, QStringLiteral("base.fbk"));
  EXPECT_TRUE(LerArquivo(alvo) == novo);
  EXPECT_TRUE(status.contem(QStringLiteral("o envio não foi conferido")));

  // An old file now sits at the name, so the next upload must not replace it.
  GravarArquivo(alvo, "antigo");
  try {
    cliente.enviar(origem, QStringLiteral("base.fbk"));
    ADD_FAILURE() << "substituído sem conferir";
  } catch (const EFTPErro& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("base.fbk não foi substituído")))
        << erro.what();
  }
  EXPECT_EQ(LerArquivo(alvo), QByteArray("antigo"));
  const QStringList nomes = nomesListados(cliente);
  ASSERT_EQ(nomes.size(), 2);
  // Sorted, the temporary comes first since '.' sorts before 'b'; it holds the new data.
  EXPECT_TRUE(LerArquivo(local(FPasta + u'/' + nomes.front())) == novo);
  EXPECT_EQ(nomes.back(), QStringLiteral("base.fbk"));
}

// One automatic reconnect finishes the transfer from where the cut left it.
TEST_F(TesteClienteFTP, TransferenciaCortadaContinuaAposReconectar) {
  // The download is one byte longer, so its seed and data differ from the upload's.
  const QByteArray subida = aleatorio(TamanhoTransferencia);
  const QByteArray descida = aleatorio(TamanhoTransferencia + 1);
  const QString origem = temporaria.filePath(QStringLiteral("subida.bin"));
  const QString destino = temporaria.filePath(QStringLiteral("descida.bin"));
  GravarArquivo(origem, subida);
  GravarArquivo(local(FPasta + QStringLiteral("/descida.bin")), descida);
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  // TArmazenamentoFTP rather than the bare client, since this layer makes the automatic reconnect.
  armazenamento.conectar(sessao(servidores.portaQueda), QStringLiteral("localhost"));
  armazenamento.abrirPasta(u'/' + FPasta);

  const qint64 antes = bytesContados(servidores, FPasta);
  armazenamento.enviar(origem, QStringLiteral("subida.bin"));
  const qint64 enviados = bytesContados(servidores, FPasta) - antes;
  armazenamento.baixar(QStringLiteral("descida.bin"), destino);
  const qint64 baixados = bytesContados(servidores, FPasta) - antes - enviados;

  EXPECT_TRUE(LerArquivo(local(FPasta + QStringLiteral("/subida.bin"))) == subida);
  EXPECT_TRUE(LerArquivo(destino) == descida);
  // Resuming, the upload moves 1 MiB before the cut plus 2 MiB after, 3 MiB in all, below 3.5 MiB;
  // starting over would have moved 4 MiB.
  EXPECT_LT(enviados, subida.size() + BytesAteAQueda / 2);
  EXPECT_LT(baixados, descida.size() + BytesAteAQueda / 2);
  // One reconnect per transfer, two in all.
  EXPECT_EQ(status.linhas.filter(QStringLiteral("conectando de novo")).size(), 2);
  // No partial download is left next to the two files.
  EXPECT_EQ(QDir(temporaria.path()).entryList(QDir::Files),
            QStringList({"descida.bin", "subida.bin"}));
}

TEST_F(TesteClienteFTP, CancelarNaoReconectaNaHoraMasAProximaOperacaoSim) {
  GravarArquivo(local(FPasta + QStringLiteral("/parado.bin")), aleatorio(TamanhoTransferencia));
  const QString destino = temporaria.filePath(QStringLiteral("parado.bin"));
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  // Cancels from another thread 1.5 seconds in, while the stalled download waits.
  std::thread cancelador([&] {
    QThread::msleep(1500);
    status.cancelador.cancelar();
  });
  // portaParada lets the download hang, so only the cancellation can end it.
  armazenamento.conectar(sessao(servidores.portaParada), QStringLiteral("localhost"));
  armazenamento.abrirPasta(u'/' + FPasta);
  EXPECT_THROW(armazenamento.baixar(QStringLiteral("parado.bin"), destino), ECancelado);
  // Joined before the test ends, since destroying a joinable std::thread calls std::terminate and
  // the thread uses status by reference.
  cancelador.join();
  // One login so far: the cancellation did not start a new session.
  EXPECT_EQ(status.linhas.filter(QStringLiteral("Login successful")).size(), 1);
  // The next operation logs in again, in the same folder.
  armazenamento.setAcompanhamento(nullptr);
  TAcompanhamentoTeste depois;
  armazenamento.setAcompanhamento(&depois);
  // The next operation logs in again, in the same folder, and finds its one file.
  ASSERT_EQ(armazenamento.listar().size(), 1);
  EXPECT_TRUE(depois.contem(QStringLiteral("após o cancelamento")));
  EXPECT_EQ(depois.linhas.filter(QStringLiteral("Login successful")).size(), 1);
  // The cancelled download did not create the destination.
  EXPECT_FALSE(QFile::exists(destino));
}

// --- Checks after a transfer

// Refreshing the folder the session is in asks the server nothing; a new session walks to it
// again.
TEST_F(TesteClienteFTP, AMesmaPastaDeNovoNaoVaiAoServidor) {
  // Names only, for comparing listings.
  const auto nomes = [](const QList<TItemRemoto>& itens) {
    QStringList lista;
    for (const TItemRemoto& item : itens) lista << item.nome;
    return lista;
  };
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  armazenamento.conectar(sessao(servidores.portaSimples), QStringLiteral("localhost"));
  const QString pasta = u'/' + FPasta + QStringLiteral("/cliente");
  armazenamento.abrirPasta(pasta);
  // Written after the folder was opened, to show that the listing below is still read from the
  // server.
  GravarArquivo(local(FPasta + QStringLiteral("/cliente/a.txt")), "a");
  const qsizetype respostas = status.linhas.size();
  armazenamento.abrirPasta(pasta);
  // Reopening the current folder adds no status line, so no command was sent.
  EXPECT_EQ(status.linhas.size(), respostas);
  EXPECT_EQ(nomes(armazenamento.listar()), QStringList({"a.txt"}));

  // A new session must walk to the folder again before the listing.
  armazenamento.conectar(sessao(servidores.portaSimples), QStringLiteral("localhost"));
  armazenamento.abrirPasta(pasta);
  EXPECT_EQ(nomes(armazenamento.listar()), QStringList({"a.txt"}));
}

struct TConferenciaHash {
  const char* descricao;
  quint16 TServidoresFTPTeste::*porta;
  // An empty note marks a server whose hash does not match, where both transfers must be refused.
  QString nota;  // in the status log after a transfer that went well; empty: refused
};

void PrintTo(const TConferenciaHash& caso, std::ostream* saida) {
  *saida << caso.descricao;
}

class TesteConferenciaHash : public TesteClienteFTP,
                             public ::testing::WithParamInterface<TConferenciaHash> {};

// Replaces a third of a MiB with a full MiB, then downloads it back, on a server chosen by the
// case.
TEST_P(TesteConferenciaHash, EnvioEDownloadConferidos) {
  const TConferenciaHash& caso = GetParam();
  const QByteArray antigo = aleatorio(MiB / 3);
  const QByteArray novo = aleatorio(MiB);
  const QString alvo = local(FPasta + QStringLiteral("/base.7z"));
  GravarArquivo(alvo, antigo);
  const QString origem = temporaria.filePath(QStringLiteral("base.7z"));
  const QString destino = temporaria.filePath(QStringLiteral("baixado.7z"));
  GravarArquivo(origem, novo);
  entrar(servidores.*caso.porta);

  // Wrong hash: both the upload and the download must throw EConferencia.
  if (caso.nota.isEmpty()) {
    for (const auto& transferencia : std::initializer_list<std::function<void()>>{
             [&] { cliente.enviar(origem, QStringLiteral("base.7z")); },
             [&] { cliente.baixar(QStringLiteral("base.7z"), destino); }}) {
      try {
        transferencia();
        ADD_FAILURE() << "aceito";
      } catch (const EConferencia& erro) {
        EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("não confere"))) << erro.what();
      }
    }
    // The rejected upload left the old file, and no temporary, on the server.
    EXPECT_TRUE(LerArquivo(alvo) == antigo);
    EXPECT_EQ(QDir(local(FPasta)).entryList(QDir::Files | QDir::Hidden), QStringList({"base.7z"}));
    // The rejected download left neither the destination nor a partial file.
    EXPECT_TRUE(QDir(temporaria.path()).entryList({"baixado*"}, QDir::Files).isEmpty());
    return;
  }
  // The upload goes over the old file, so the checked replacement is exercised.
  cliente.enviar(origem, QStringLiteral("base.7z"));  // over the old file
  cliente.baixar(QStringLiteral("base.7z"), destino);
  EXPECT_TRUE(LerArquivo(alvo) == novo);
  EXPECT_TRUE(LerArquivo(destino) == novo);
  EXPECT_TRUE(status.contem(QStringLiteral("O envio de base.7z ") + caso.nota))
      << status.linhas.join(u'\n').toStdString();
  EXPECT_TRUE(status.contem(QStringLiteral("O download de base.7z ") + caso.nota));
}

// Size only, size and SHA-256, and a wrong hash; 1048576 in the notes is the size of the new file,
// one MiB.
INSTANTIATE_TEST_SUITE_P(
    Servidores, TesteConferenciaHash,
    ::testing::Values(
        TConferenciaHash{"sem hash", &TS::portaSimples,
                         QStringLiteral("foi conferido pelo tamanho (1048576 bytes); o servidor "
                                        "não oferece hash.")},
        TConferenciaHash{"hash certo e renomear sobre um arquivo recusado", &TS::portaHash,
                         QStringLiteral("foi conferido: tamanho (1048576 bytes) e SHA-256 "
                                        "iguais.")},
        TConferenciaHash{"hash errado", &TS::portaHashErrado, QString()}),
    nomeDaDescricao<TConferenciaHash>);

// --- Local files made by downloads

#ifdef Q_OS_UNIX
// A link where the download's temporary goes is never followed, whether its file exists or not:
// the link is removed and the download is written where it belongs.
TEST_F(TesteClienteFTP, LinkNoLugarDoTemporarioNaoESeguido) {
  // Plants a symbolic link at the download's partial-file name, first to an existing file, then to
  // one that does not exist.
  const QByteArray conteudo = aleatorio(MiB / 4);
  GravarArquivo(local(FPasta + QStringLiteral("/base.fbk")), conteudo);
  const QString destino = temporaria.filePath(QStringLiteral("base.fbk"));
  const QString existente = temporaria.filePath(QStringLiteral("existente.txt"));
  const QString ausente = temporaria.filePath(QStringLiteral("ausente.txt"));
  GravarArquivo(existente, "intacto");
  entrar(servidores.portaSimples);
  // Built as the download's partial file is named: destination, '.', size in base 36, '-', the
  // server's timestamp; 262144 in base 36 is "5m9s".
  const QString parte = QStringLiteral("%1.%2-%3.tmk-parte")
                            .arg(destino)
                            .arg(conteudo.size(), 0, 36)
                            .arg(cliente.momento(QStringLiteral("base.fbk")));
  for (const QString& alvo : {existente, ausente}) {
    SCOPED_TRACE(alvo.toStdString());
    // The destination is removed each round so the download does not just find it there.
    QFile::remove(destino);
    ASSERT_TRUE(QFile::link(alvo, parte));
    cliente.baixar(QStringLiteral("base.fbk"), destino);
    EXPECT_TRUE(LerArquivo(destino) == conteudo);
    EXPECT_FALSE(QFileInfo(parte).isSymLink());
  }
  // The existing target was not written through the link, and the missing one was not created.
  EXPECT_EQ(LerArquivo(existente), QByteArray("intacto"));
  EXPECT_FALSE(QFileInfo::exists(ausente));
}

// A temporary that is another file's second name, or someone else's file, is not resumed: its
// bytes are not the download's, and writing on would change the other file. The name goes, the
// file behind it stays as it was, and the download starts over.
TEST_F(TesteClienteFTP, TemporarioDeOutroArquivoOuDonoNaoERetomado) {
  // Plants a partial file that is a hard link to another file and, under root, one owned by
  // another user.
  const QByteArray conteudo = aleatorio(MiB / 4);
  GravarArquivo(local(FPasta + QStringLiteral("/base.fbk")), conteudo);
  const QString destino = temporaria.filePath(QStringLiteral("base.fbk"));
  const QString outro = temporaria.filePath(QStringLiteral("outro.txt"));
  entrar(servidores.portaSimples);
  const QString parte = QStringLiteral("%1.%2-%3.tmk-parte")
                            .arg(destino)
                            .arg(conteudo.size(), 0, 36)
                            .arg(cliente.momento(QStringLiteral("base.fbk")));
  std::vector<std::pair<const char*, std::function<void()>>> casos{
      {"segundo nome",
       [&] { ASSERT_EQ(link(QFile::encodeName(outro), QFile::encodeName(parte)), 0); }}};
  // Only root can give a file away.
  if (geteuid() == 0)
    casos.emplace_back("de outro usuário", [&] {
      ASSERT_TRUE(QFile::copy(outro, parte));
      // Hands the copy to another uid and gid, which only a root process may do.
      ASSERT_EQ(chown(QFile::encodeName(parte).constData(), 65534, 65534), 0);
    });
  for (const auto& [nome, plantar] : casos) {
    SCOPED_TRACE(nome);
    QFile::remove(destino);
    // Rewritten each round, since each case puts a file behind the partial name.
    GravarArquivo(outro, "intacto");
    plantar();
    cliente.baixar(QStringLiteral("base.fbk"), destino);
    EXPECT_TRUE(LerArquivo(destino) == conteudo);
    EXPECT_EQ(LerArquivo(outro), QByteArray("intacto"));
    // The planted name is gone after the download, and the file behind it was not touched.
    EXPECT_FALSE(QFileInfo::exists(parte));
  }
}

// Under umask 027, a new download gets 0666 & ~027 = 0640; a replaced file keeps its own 0604.
TEST_F(TesteClienteFTP, DownloadNovoTemOModoDoUsuarioESubstituidoMantemOSeu) {
  GravarArquivo(local(FPasta + QStringLiteral("/a.bin")), "conteúdo");
  const QString novo = temporaria.filePath(QStringLiteral("novo.bin"));
  const QString existente = temporaria.filePath(QStringLiteral("existente.bin"));
  GravarArquivo(existente, "anterior");
  // An existing mode that no umask would give, so keeping it is seen.
  ASSERT_EQ(chmod(QFile::encodeName(existente).constData(), 0604), 0);
  entrar(servidores.portaSimples);
  // The previous mask is restored right after the two downloads.
  const mode_t anterior = umask(027);
  cliente.baixar(QStringLiteral("a.bin"), novo);
  cliente.baixar(QStringLiteral("a.bin"), existente);
  umask(anterior);
  // Zero-initialized so a failed stat leaves no stale fields.
  struct stat estado {};
  ASSERT_EQ(stat(QFile::encodeName(novo).constData(), &estado), 0);
  EXPECT_EQ(estado.st_mode & 0777, 0640U);
  ASSERT_EQ(stat(QFile::encodeName(existente).constData(), &estado), 0);
  EXPECT_EQ(estado.st_mode & 0777, 0604U);
  // The existing file kept its mode and still had its content replaced.
  EXPECT_EQ(LerArquivo(existente), QByteArray("conteúdo"));
}
#endif

}  // namespace
