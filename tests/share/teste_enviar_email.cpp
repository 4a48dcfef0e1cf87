/*
 * Tests email sending in layers: parsing of recipient lists, choice of the effective port, SMTP
 * host defaults read from the deployment file, the text of MIME headers, and whole sends to a
 * local test SMTP server. That server records each message it accepts, by recipient, as JSON and
 * as raw text. The TesteEnviarEmail fixture writes deployment files whose [SMTP] keys point at
 * that server, and novoEmail builds a ready sender from one. TesteRecusa reuses the fixture: each
 * parameter case alters or replaces the sender and returns the expected start of the error. Every
 * send uses a fresh recipient, so looking a message up by recipient finds only that test's
 * delivery.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUuid>
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "comum/arquivos_teste.h"
#include "comum/nome_caso.h"
#include "comum/smtp_teste.h"
#include "settings/arquivo_ini.h"
#include "share/enviar_email.h"
#include "share/lista_enderecos.h"
#include "share/mensagem_mime.h"
#include "support/excecoes.h"

namespace {

// Expected when the sender is not EmailGeral and the server offers no STARTTLS. The test
// sem_starttls pairs it with the server port that has no TLS.
const QString SemStartTLS = QStringLiteral(
    "O servidor de email não oferece conexão segura (STARTTLS); o email não foi "
    "enviado.");
constexpr qsizetype KiB = 1024;
// Any sender other than the deployment's EmailGeral. Comparing sem_starttls with implicito_sem_tls
// shows that such a sender switches the send from implicit TLS to STARTTLS.
const QString RemetenteExterno = QStringLiteral("remetente@exemplo.test");

// A recipient no other test uses, in this run or an earlier one.
QString destinatarioUnico(const char* prefixo) {
  // Id128 gives 32 hex digits without braces or dashes, of which 12 are kept, for example
  // "padrao-" followed by 12 hex digits and "@destino.test".
  return QStringLiteral("%1-%2@destino.test")
      .arg(QLatin1String(prefixo), QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// bounded(256) yields 0 to 255, so the data can hold NUL, CR and LF bytes, which an attachment
// must carry through unchanged.
QByteArray aleatorio(qsizetype tamanho) {
  QByteArray dados(tamanho, '\0');
  for (char& c : dados) c = static_cast<char>(QRandomGenerator::global()->bounded(256));
  return dados;
}

// Binds a free loopback port and returns its number. The server closes when the function returns,
// so the port most likely has no listener when the inalcancavel case connects to it.
quint16 portaSemServidor() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return servidor.serverPort();
}

// Returns the message of any Exception that enderecosDaLista throws. When the list parses, it
// returns an empty string, so a list wrongly accepted in the invalid table fails with an empty
// actual value.
QString erroDaLista(const QString& lista) {
  try {
    enderecosDaLista(lista);
  } catch (const Exception& e) {
    return e.mensagem();
  }
  return {};
}

// --- Recipient list

struct TListaValida {
  // The list as a user would type it, and the addresses expected from it, in order.
  QString lista;
  QStringList enderecos;
};

// Lets gtest print a case as its raw list instead of the struct's bytes.
void PrintTo(const TListaValida& caso, std::ostream* saida) {
  *saida << caso.lista.toStdString();
}

class TesteListaValida : public ::testing::TestWithParam<TListaValida> {};

TEST_P(TesteListaValida, DaOsEnderecosEmOrdem) {
  EXPECT_EQ(enderecosDaLista(GetParam().lista), GetParam().enderecos);
}

// Test names: the list ("vazia" when nothing is left).
template <typename Caso>
std::string nomeDaLista(const ::testing::TestParamInfo<Caso>& caso) {
  return NomeDeCaso(caso.param.lista, "vazia");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TesteListaValida,
    ::testing::Values(
        TListaValida{
            QStringLiteral(
                R"("Fulano de Tal" <a@b.com>; b@c.com (suporte), "Silva, Ana" <ana@x.org>)"),
            {"a@b.com", "b@c.com", "ana@x.org"}},
        TListaValida{QStringLiteral(" ;; a@b.com ;, "), {"a@b.com"}},
        TListaValida{QStringLiteral("(equipe (técnica; suporte), plantão) <op@localhost>"),
                     {"op@localhost"}},
        TListaValida{QStringLiteral(R"("Fulano \"Tal\" <x;y>" <f@b.com>, <g@b.com>)"),
                     {"f@b.com", "g@b.com"}},
        TListaValida{QStringLiteral(R"("a;b"@exemplo.com.br)"), {R"("a;b"@exemplo.com.br)"}},
        TListaValida{QStringLiteral("a@b.com; A@B.COM"), {"a@b.com"}}),
    nomeDaLista<TListaValida>);

struct TListaInvalida {
  // The list, and the exact error text expected for it.
  QString lista;
  QString erro;
};

void PrintTo(const TListaInvalida& caso, std::ostream* saida) {
  *saida << caso.lista.toStdString();
}

class TesteListaInvalida : public ::testing::TestWithParam<TListaInvalida> {};

TEST_P(TesteListaInvalida, NomeiaAEntrada) {
  EXPECT_EQ(erroDaLista(GetParam().lista), GetParam().erro);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TesteListaInvalida,
    ::testing::Values(
        TListaInvalida{QStringLiteral("a@b.com; sem-arroba"),
                       QStringLiteral("Endereço de email inválido: sem-arroba")},
        TListaInvalida{QStringLiteral("a@b.com,  fulano@ exemplo.com "),
                       QStringLiteral("Endereço de email inválido: fulano@ exemplo.com")},
        TListaInvalida{QStringLiteral("a@intranet"),
                       QStringLiteral("Endereço de email inválido: a@intranet")},
        TListaInvalida{QStringLiteral("x@y.com; a..b@c.com"),
                       QStringLiteral("Endereço de email inválido: a..b@c.com")},
        TListaInvalida{QStringLiteral("a@b.com."),
                       QStringLiteral("Endereço de email inválido: a@b.com.")},
        TListaInvalida{QStringLiteral("Fulano <a@b.com"),
                       QStringLiteral("Endereço de email inválido: Fulano <a@b.com")},
        TListaInvalida{QStringLiteral("<a@b.com> c@d.com"),
                       QStringLiteral("Endereço de email inválido: <a@b.com> c@d.com")},
        TListaInvalida{QStringLiteral("Fulano (sem fim <a@b.com>"),
                       QStringLiteral("Endereço de email inválido: Fulano (sem fim <a@b.com>")},
        TListaInvalida{QStringLiteral("a@b.com\r\nBcc: intruso@x.com"),
                       QStringLiteral("Endereço de email inválido: a@b.com\r\nBcc: intruso@x.com")},
        TListaInvalida{QString(), QStringLiteral("Nenhum destinatário informado.")},
        TListaInvalida{QStringLiteral(" ; , (só um comentário) ;"),
                       QStringLiteral("Nenhum destinatário informado.")}),
    nomeDaLista<TListaInvalida>);

// --- Port

TEST(TestePortaEfetiva, ImplicitoTrocaO25EStartTLSO465) {
  // Implicit TLS moves 25 to 465, STARTTLS moves 465 to 25, and any other port is kept as given,
  // for example 2525 and 587.
  struct {
    bool implicito;
    int porta;
    int efetiva;
  } const casos[] = {{true, 25, 465},  {true, 465, 465}, {true, 2525, 2525},
                     {false, 465, 25}, {false, 25, 25},  {false, 587, 587}};
  for (const auto& caso : casos)
    EXPECT_EQ(PortaEfetiva(caso.implicito, caso.porta), caso.efetiva)
        << caso.implicito << ' ' << caso.porta;
}

// --- Deployment defaults

TEST(TesteImplantacaoEmail, HostComPortaOpcional) {
  // The Host value may carry ":port", with brackets around an IPv6 address, and spaces around the
  // value are trimmed. Without a port the default is 465. A port that is not a number, as in
  // "mail.exemplo.com:porta", gives an empty host and keeps 465.
  struct {
    const char* valor;
    const char* host;
    int porta;
  } const casos[] = {{"mail.exemplo.com", "mail.exemplo.com", 465},
                     {" mail.exemplo.com:587 ", "mail.exemplo.com", 587},
                     {"[::1]:2525", "::1", 2525},
                     {"mail.exemplo.com:porta", "", 465}};
  // Each case writes the same Host key into the same file and reads it back with a new
  // TImplantacao.
  QTemporaryDir pasta;
  for (const auto& caso : casos) {
    const QString caminho = pasta.filePath(QStringLiteral("FTPTamaskel.deploy"));
    TArquivoIni(caminho).gravarTexto(QStringLiteral("SMTP"), QStringLiteral("Host"),
                                     QLatin1String(caso.valor));
    TZevEnviarEmail email{TImplantacao(caminho)};
    EXPECT_EQ(email.GetHost(), QLatin1String(caso.host)) << caso.valor;
    EXPECT_EQ(email.GetPorta(), caso.porta) << caso.valor;
    // SetPorta overrides whatever port came from the deployment file.
    email.SetPorta(2626);
    EXPECT_EQ(email.GetPorta(), 2626);
  }
  // After the loop the file holds the last case, "mail.exemplo.com:porta". A recipient is set so
  // that the failure can only come from the invalid host.
  TZevEnviarEmail invalido{TImplantacao(pasta.filePath(QStringLiteral("FTPTamaskel.deploy")))};
  invalido.SetPara(QStringLiteral("a@b.com"));
  EXPECT_FALSE(invalido.Enviar());
  EXPECT_TRUE(invalido.GetRetornoErro().startsWith(
      QStringLiteral("A configuração [SMTP] Host do arquivo de implantação não é um servidor "
                     "válido")))
      << invalido.GetRetornoErro().toStdString();
}

// --- Message text

TEST(TesteMensagemMIME, DataComODesvioDoFusoHorario) {
  // Offsets are in seconds east of UTC. 19800 (5 h 30 min) must print +0530. -34200 must print
  // -0930, so the sign applies to hours and minutes together.
  struct {
    int desvioS;
    const char* esperada;
  } const casos[] = {{0, "Tue, 04 Mar 2025 14:05:09 +0000"},
                     {-3 * 3600, "Tue, 04 Mar 2025 14:05:09 -0300"},
                     {5 * 3600 + 1800, "Tue, 04 Mar 2025 14:05:09 +0530"},
                     {-(9 * 3600 + 1800), "Tue, 04 Mar 2025 14:05:09 -0930"}};
  for (const auto& caso : casos)
    EXPECT_EQ(dataRFC5322(QDateTime(QDate(2025, 3, 4), QTime(14, 5, 9), QTimeZone(caso.desvioS))),
              caso.esperada);
}

// Long subjects with accents and characters of four bytes: each encoded-word is at most 75
// characters and decodes alone to whole characters; each line at most 76.
TEST(TesteMensagemMIME, AssuntoLongoEmPalavrasCodificadasDeCaracteresInteiros) {
  // Twenty repetitions of "ação😀" make the subject long enough for more than three folded lines,
  // and each 😀 is four UTF-8 bytes that must not be split between encoded-words.
  const QString assunto = QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO — relatório 🚀 ") +
                          QString(QStringLiteral("ação😀")).repeated(20);
  const QByteArray cabecalho = cabecalhoAssunto(assunto);
  ASSERT_TRUE(cabecalho.startsWith("Subject: "));
  const QList<QByteArray> linhas = cabecalho.split('\n');
  ASSERT_GT(linhas.size(), 3);
  QByteArray juntos;
  static const QRegularExpression Palavra(
      QStringLiteral(R"(^ ?=\?UTF-8\?B\?([A-Za-z0-9+/=]+)\?=\r?$)"));
  for (qsizetype i = 0; i < linhas.size(); ++i) {
    // "Subject:" is 8 characters, so the first line keeps its leading space, which the pattern
    // allows just as it does on the continuation lines.
    const QByteArray linha = i == 0 ? linhas[i].sliced(8) : linhas[i];
    // trimmed drops the folding space at the start of a continuation line, so 1 is added back; on
    // the first line the header name is counted instead.
    EXPECT_LE(linhas[i].trimmed().size() + (i == 0 ? 0 : 1), 76) << linhas[i].constData();
    const QRegularExpressionMatch m = Palavra.match(QString::fromLatin1(linha));
    ASSERT_TRUE(m.hasMatch()) << linha.constData();
    EXPECT_LE(linha.trimmed().size(), 75);
    const QByteArray bytes = QByteArray::fromBase64(m.captured(1).toLatin1());
    // A word cut inside a multi-byte character would not survive this UTF-8 round trip unchanged.
    EXPECT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes);
    EXPECT_FALSE(QString::fromUtf8(bytes).contains(QChar::ReplacementCharacter));
    juntos += bytes;
  }
  // Joining the decoded bytes of all words must rebuild the exact subject, with nothing lost or
  // repeated at the boundaries.
  EXPECT_EQ(QString::fromUtf8(juntos), assunto);
}

// ASCII subjects stay as typed, folded before spaces; a word too long for a line stays whole.
TEST(TesteMensagemMIME, AssuntoASCIILongoDobradoEmEspacos) {
  // 90 characters cannot fit on a 76-character line, so this word tests the rule that it stays
  // whole.
  const QString palavraLonga = QString(u'x').repeated(90);
  for (const QString& assunto :
       {QStringLiteral("[FTP Tamaskel] Relatorio ").repeated(6).trimmed(),
        QStringLiteral("Arquivo ") + palavraLonga + QStringLiteral(" enviado  com dois espacos")}) {
    const QByteArray cabecalho = cabecalhoAssunto(assunto);
    // Removing every CRLF must give back "Subject: " plus the subject exactly, so folding only
    // inserts CRLF before existing spaces and keeps the double space.
    EXPECT_EQ(QByteArray(cabecalho).replace("\r\n", ""), "Subject: " + assunto.toLatin1());
    const QList<QByteArray> linhas = cabecalho.split('\n');
    EXPECT_GT(linhas.size(), 1);
    for (const QByteArray& linha : linhas) {
      // Only the line carrying the 90-character word may exceed 76.
      EXPECT_TRUE(linha.trimmed().size() <= 76 || linha.contains(palavraLonga.toLatin1()))
          << linha.constData();
      EXPECT_FALSE(linha.trimmed().isEmpty());
    }
  }
}

TEST(TesteMensagemMIME, AnexoQueEncolheDuranteOEnvioInterrompeALeitura) {
  QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("crescente.bin"));
  // 400 KiB is far more than one 64 KiB block, so reading is still inside the attachment when the
  // file shrinks.
  GravarArquivo(caminho, aleatorio(400 * KiB));
  TMensagemMIME mensagem(QStringLiteral("a@b.com"), QStringLiteral("x"), {QStringLiteral("y")},
                         {caminho});
  QByteArray bloco(64 * KiB, '\0');
  // The first read must fill the whole block before the file is cut to 1000 bytes.
  ASSERT_EQ(mensagem.ler(bloco.data(), bloco.size()), bloco.size());
  QFile(caminho).resize(1000);
  try {
    // Reading to the end without an exception means the message went out short, which the FAIL
    // after the loop reports.
    while (mensagem.ler(bloco.data(), bloco.size()) > 0) {
    }
    FAIL() << "a mensagem terminou sem o anexo inteiro";
  } catch (const Exception& e) {
    EXPECT_EQ(e.mensagem(), QStringLiteral("Não foi possível ler o anexo %1: o arquivo diminuiu "
                                           "durante o envio.")
                                .arg(caminho));
  }
}

// --- Sending, against the test server on loopback

class TesteEnviarEmail : public ::testing::Test {
 public:
  void SetUp() override {
    // An ASSERT in SetUp stops the test before any send is tried.
    ASSERT_TRUE(FPasta.isValid());
    // Host uses the server's implicit-TLS port, and CertificadoCA lets the client verify that
    // server's certificate; the cases below remove or override each of these.
    FChaves = {{"Host", QStringLiteral("localhost:%1").arg(FServidor.portaImplicito)},
               {"EmailGeral", QStringLiteral("geral@tamaskel.test")},
               {"SenhaEmailGeral", FServidor.senha},
               {"CertificadoCA", FServidor.certificadoCA}};
    // The default deployment holds every key.
    FImplantacao = implantacaoSem(nullptr);
  }

  // A deployment file with the [SMTP] keys for the test server, but this one.
  QString implantacaoSem(const char* chaveOmitida) {
    // The counter gives each call a new file, implantacao1.deploy, implantacao2.deploy and so on,
    // so a file that omits a key never keeps it from an earlier write to the same path.
    QString caminho = FPasta.filePath(QStringLiteral("implantacao%1.deploy").arg(++FImplantacoes));
    TArquivoIni ini(caminho);
    // nullptr omits nothing; otherwise qstrcmp compares the key names as C strings.
    for (const auto& [chave, valor] : FChaves)
      if (!chaveOmitida || qstrcmp(chave, chaveOmitida) != 0)
        ini.gravarTexto(QStringLiteral("SMTP"), QLatin1String(chave), valor);
    return caminho;
  }

  // An empty path means the fixture's full deployment. The sender is returned through the
  // interface in a shared_ptr, so a refusal case can replace it with one built from another
  // deployment.
  std::shared_ptr<IZevEnviarEmail> novoEmail(const QString& para, const QString& implantacao = {}) {
    auto email = std::make_shared<TZevEnviarEmail>(
        TImplantacao(implantacao.isEmpty() ? FImplantacao : implantacao));
    email->SetPara(para);
    email->SetAssunto(QStringLiteral("Teste"));
    // GetCorpo gives access to the body lines themselves; later tests assign to it directly.
    email->GetCorpo() << QStringLiteral("Corpo do teste.");
    return email;
  }

  // Writes the data to a file in the fixture's temporary folder and returns the path.
  QString arquivo(const QString& nome, const QByteArray& dados) {
    QString caminho = FPasta.filePath(nome);
    GravarArquivo(caminho, dados);
    return caminho;
  }

  // Public so that the parameter lambdas of TesteRecusa can read its ports and password.
  TServidorSMTPTeste FServidor;

 private:
  // QTemporaryDir removes the folder, with every deployment file and attachment in it, when the
  // fixture is destroyed.
  QTemporaryDir FPasta;
  // Written in this order by implantacaoSem; the names are compared there against the omitted key.
  QList<std::pair<const char*, QString>> FChaves;
  QString FImplantacao;
  int FImplantacoes = 0;
};

TEST_F(TesteEnviarEmail, PadroesDaImplantacaoComTLSImplicito) {
  const QString para = destinatarioUnico("padrao");
  const auto email = novoEmail(para);
  ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();
  EXPECT_TRUE(email->GetRetornoErro().isEmpty());

  const QJsonObject recebida = FServidor.mensagemPara(para);
  // With nothing set but the deployment, the port is the implicit-TLS one from Host, and the
  // connection is encrypted from the start.
  EXPECT_EQ(recebida[u"porta"].toInt(), FServidor.portaImplicito);
  EXPECT_TRUE(recebida[u"tls"].toBool());
  // The login is EmailGeral with the LOGIN mechanism; the envelope sender and the From header are
  // the same address.
  EXPECT_EQ(recebida[u"mecanismo"].toString(), QStringLiteral("LOGIN"));
  EXPECT_EQ(recebida[u"usuario"].toString(), QStringLiteral("geral@tamaskel.test"));
  EXPECT_EQ(recebida[u"remetente"].toString(), QStringLiteral("geral@tamaskel.test"));
  EXPECT_EQ(recebida[u"destinatarios"].toArray(), QJsonArray({para}));
  const QJsonObject cabecalhos = recebida[u"cabecalhos"].toObject();
  EXPECT_EQ(cabecalhos[u"from"].toString(), QStringLiteral("geral@tamaskel.test"));
  EXPECT_EQ(cabecalhos[u"subject"].toString(), QStringLiteral("Teste"));
}

TEST_F(TesteEnviarEmail, RemetenteDeForaUsaSTARTTLS) {
  const QString para = destinatarioUnico("starttls");
  const auto email = novoEmail(para);
  // An outside sender on the STARTTLS port must still be upgraded to TLS.
  email->SetEmail(RemetenteExterno);
  email->SetPorta(FServidor.portaStartTLS);
  ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();

  const QJsonObject recebida = FServidor.mensagemPara(para);
  EXPECT_EQ(recebida[u"porta"].toInt(), FServidor.portaStartTLS);
  EXPECT_TRUE(recebida[u"tls"].toBool());
  EXPECT_EQ(recebida[u"remetente"].toString(), RemetenteExterno);
  // Login still uses EmailGeral and its password, while the envelope and From carry the outside
  // sender.
  EXPECT_EQ(recebida[u"usuario"].toString(), QStringLiteral("geral@tamaskel.test"));
  EXPECT_EQ(recebida[u"cabecalhos"][u"from"].toString(), RemetenteExterno);
}

// Every recipient is a blind copy: in the envelope only, in no header and nowhere in the text.
TEST_F(TesteEnviarEmail, DestinatariosSoNoEnvelope) {
  const QString primeiro = destinatarioUnico("oculto1");
  const QString segundo = destinatarioUnico("oculto2");
  const QString terceiro = destinatarioUnico("oculto3");
  // A quoted name with a comma, an unquoted name and a trailing comment, mixing both separators.
  const auto email =
      novoEmail(QStringLiteral(R"("Silva, Ana" <%1>; Fulano de Tal <%2>, %3 (cópia))")
                    .arg(primeiro, segundo, terceiro));
  ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();

  const QJsonObject recebida = FServidor.mensagemPara(primeiro);
  // The envelope lists the addresses without names or comments, in the order typed.
  EXPECT_EQ(recebida[u"destinatarios"].toArray(), QJsonArray({primeiro, segundo, terceiro}));
  for (const char* nome : {"to", "cc", "bcc"})
    EXPECT_TRUE(recebida[u"cabecalhos"][QLatin1String(nome)].isNull()) << nome;
  const QByteArray bruta = FServidor.brutaPara(primeiro);
  // Checking the raw text catches an address leaked anywhere, not only in the parsed headers.
  for (const QString& endereco : {primeiro, segundo, terceiro})
    EXPECT_FALSE(bruta.contains(endereco.toUtf8())) << endereco.toStdString();
}

TEST_F(TesteEnviarEmail, CorpoHTMLOuTextoEmUTF8) {
  const QString assunto = QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO");
  // Paragraph tags must make the single part text/html, while plain lines stay text/plain; in both
  // cases the charset is UTF-8.
  struct {
    QStringList corpo;
    const char* tipo;
  } const casos[] = {
      {{QStringLiteral("Cidade: São João d'Aliança/GO"), QStringLiteral("Arquivos: 3")},
       "text/plain"},
      {{QStringLiteral("<p>Cidade: São João d'Aliança/GO</p>"), QStringLiteral("<p>Fim</p>")},
       "text/html"},
  };
  for (const auto& caso : casos) {
    const QString para = destinatarioUnico("corpo");
    const auto email = novoEmail(para);
    email->SetAssunto(assunto);
    email->GetCorpo() = caso.corpo;
    ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();

    const QJsonObject recebida = FServidor.mensagemPara(para);
    EXPECT_EQ(recebida[u"cabecalhos"][u"subject"].toString(), assunto);
    const QJsonArray partes = recebida[u"partes"].toArray();
    ASSERT_EQ(partes.size(), 1);
    EXPECT_EQ(partes[0][u"tipo"].toString(), QLatin1String(caso.tipo));
    EXPECT_EQ(partes[0][u"charset"].toString().toLower(), QStringLiteral("utf-8"));
    // The body lines arrive joined by CRLF.
    EXPECT_EQ(partes[0][u"texto"].toString(), caso.corpo.join(QStringLiteral("\r\n")));
  }
}

// Lines that begin with a dot, a lone dot (the end of the data in SMTP), and line breaks of any
// kind inside a line, which become CRLF.
TEST_F(TesteEnviarEmail, LinhasComPontoEQuebrasChegamIntactas) {
  const QString para = destinatarioUnico("ponto");
  const auto email = novoEmail(para);
  email->GetCorpo() =
      QStringList{QStringLiteral(".linha com ponto"), QStringLiteral("."), QStringLiteral("..dois"),
                  QStringLiteral("a\nb\rc\r\nd"), QStringLiteral("fim")};
  ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();
  // The server undoes SMTP dot-stuffing, so lines arriving as typed show that each leading dot was
  // doubled in transit; an unstuffed lone "." would have ended the data early. "a\nb\rc\r\nd"
  // arrives as four lines, since a bare LF, a bare CR and a CRLF each count as one break.
  EXPECT_EQ(FServidor.mensagemPara(para)[u"partes"][0][u"texto"].toString(),
            QStringLiteral(".linha com ponto\r\n.\r\n..dois\r\na\r\nb\r\nc\r\nd\r\nfim"));
}

// Line breaks typed into the subject stay inside it: no header of their own.
TEST_F(TesteEnviarEmail, QuebraNoAssuntoNaoCriaCabecalho) {
  // One subject has CRLF and a Bcc line; the other has a bare LF and a trailing bare CR.
  for (const QString& assunto : {QStringLiteral("Relatório\r\nBcc: intruso@x.test"),
                                 QStringLiteral("Relatorio\nX-Injetado: sim\r")}) {
    const QString para = destinatarioUnico("assunto");
    const auto email = novoEmail(para);
    email->SetAssunto(assunto);
    ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();

    const QJsonObject recebida = FServidor.mensagemPara(para);
    // Only the real recipient is in the envelope, so the Bcc text added no one.
    EXPECT_EQ(recebida[u"destinatarios"].toArray(), QJsonArray({para}));
    EXPECT_TRUE(recebida[u"cabecalhos"][u"bcc"].isNull());
    // Each CR and LF becomes a space, for example "Relatorio\nX-Injetado: sim\r" arrives as
    // "Relatorio X-Injetado: sim ".
    EXPECT_EQ(recebida[u"cabecalhos"][u"subject"].toString(),
              QString(assunto).replace(u'\r', u' ').replace(u'\n', u' '));
    EXPECT_FALSE(FServidor.brutaPara(para).contains("\nX-Injetado"));
  }
}

TEST_F(TesteEnviarEmail, AnexosChegamIguaisNaOrdemComSeusNomes) {
  // An accented name, a name with quotes and a backslash, and an empty file, each of which must
  // keep its name and bytes.
  const struct {
    QString nome;
    QByteArray dados;
  } anexos[] = {
      {QStringLiteral("relatório de ação.bin"), aleatorio(300 * KiB + 7)},
      {QStringLiteral(R"(planilha "final" \ 2025.csv)"), QByteArray("a;b\r\n1;2\r\n")},
      {QStringLiteral("vazio.txt"), QByteArray()},
  };
  const QString para = destinatarioUnico("anexos");
  const auto email = novoEmail(para);
  QStringList caminhos;
  for (const auto& anexo : anexos) caminhos << arquivo(anexo.nome, anexo.dados);
  email->SetArquivosAnexos(caminhos);
  caminhos.clear();
  ASSERT_TRUE(email->Enviar()) << email->GetRetornoErro().toStdString();

  const QJsonArray partes = FServidor.mensagemPara(para)[u"partes"].toArray();
  // The body part comes first, then one part per attachment, in the order given.
  ASSERT_EQ(partes.size(), 4);
  EXPECT_EQ(partes[0][u"tipo"].toString(), QStringLiteral("text/plain"));
  EXPECT_EQ(partes[0][u"texto"].toString(), QStringLiteral("Corpo do teste."));
  for (qsizetype i = 0; i < qsizetype{std::size(anexos)}; ++i) {
    const QJsonValue parte = partes[i + 1];
    EXPECT_EQ(parte[u"arquivo"].toString(), anexos[i].nome);
    // Size and SHA-256 must match exactly, including 0 bytes for vazio.txt.
    EXPECT_EQ(parte[u"tamanho"].toInteger(), anexos[i].dados.size());
    EXPECT_EQ(parte[u"sha256"].toString(),
              QString::fromLatin1(
                  QCryptographicHash::hash(anexos[i].dados, QCryptographicHash::Sha256).toHex()));
  }
  EXPECT_EQ(partes[2][u"tipo"].toString(), QStringLiteral("text/csv"));

  // CRLF line ends only, no line beyond 78 characters.
  const QByteArray bruta = FServidor.brutaPara(para);
  // Every LF in the raw message belongs to a CRLF.
  EXPECT_EQ(bruta.count('\n'), bruta.count("\r\n"));
  const QList<QByteArray> linhas = bruta.split('\n');
  // split on '\n' leaves the CR at the end of each line, hence 78 + 1.
  EXPECT_TRUE(std::all_of(linhas.begin(), linhas.end(),
                          [](const QByteArray& linha) { return linha.size() <= 78 + 1; }));
}

// The error from a failed send stays readable after a later send succeeds; a success does not
// clear it.
TEST_F(TesteEnviarEmail, FalhaDepoisSucessoGuardaOErroDaFalha) {
  const QString para = destinatarioUnico("depois");
  const auto email = novoEmail(para);
  email->SetPassword(QStringLiteral("senha-errada"));
  ASSERT_FALSE(email->Enviar());
  const QString erro = email->GetRetornoErro();
  ASSERT_FALSE(erro.isEmpty());

  email->SetPassword(FServidor.senha);
  ASSERT_TRUE(email->Enviar());
  EXPECT_EQ(email->GetRetornoErro(), erro);
  EXPECT_FALSE(FServidor.mensagemPara(para).isEmpty());
}

// Sends that must fail: false, a clear text without the password, quickly, and nothing delivered.
class TesteRecusa;
// nome names the test case and is the prefix of its unique recipient.
struct TCasoRecusa {
  const char* nome;
  // Prepares the sender (or replaces it) for the recipient; returns the start of the error.
  std::function<QString(TesteRecusa&, std::shared_ptr<IZevEnviarEmail>&, const QString& para)>
      preparar;
};

void PrintTo(const TCasoRecusa& caso, std::ostream* saida) {
  *saida << caso.nome;
}

// The full fixture, with a TCasoRecusa as the parameter.
class TesteRecusa : public TesteEnviarEmail, public ::testing::WithParamInterface<TCasoRecusa> {};

TEST_P(TesteRecusa, FalhaSemEntregar) {
  const QString para = destinatarioUnico(GetParam().nome);
  auto email = novoEmail(para);
  // preparar gets the sender by reference, because some cases replace it.
  const QString esperado = GetParam().preparar(*this, email, para);
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(email->Enviar());
  // Each refusal must come within 10 seconds, so no case may hang until a long time-out.
  EXPECT_LT(relogio.elapsed(), 10000);
  EXPECT_TRUE(email->GetRetornoErro().startsWith(esperado))
      << email->GetRetornoErro().toStdString();
  // The error text must never carry the SMTP password.
  EXPECT_FALSE(email->GetRetornoErro().contains(FServidor.senha));
  // The server recorded nothing for this recipient.
  EXPECT_TRUE(FServidor.mensagemPara(para).isEmpty());
}

using TEmail = std::shared_ptr<IZevEnviarEmail>;

// gtest names each case by its nome, for example Casos/TesteRecusa.FalhaSemEntregar/senha_errada.
std::string nomeDoCaso(const ::testing::TestParamInfo<TCasoRecusa>& caso) {
  return caso.param.nome;
}

INSTANTIATE_TEST_SUITE_P(
    Casos, TesteRecusa,
    ::testing::Values(
        TCasoRecusa{"sem_starttls",
                    [](TesteRecusa& teste, TEmail& email, const QString&) {
                      // An outside sender means STARTTLS; the server on this port never offers it,
                      // so the send must stop rather than go on in clear text.
                      email->SetEmail(RemetenteExterno);
                      email->SetPorta(teste.FServidor.portaSemTLS);
                      return SemStartTLS;
                    }},
        TCasoRecusa{"implicito_sem_tls",
                    [](TesteRecusa& teste, TEmail& email, const QString&) {
                      // Implicit TLS against a server that speaks plain SMTP fails during the
                      // handshake.
                      email->SetPorta(teste.FServidor.portaSemTLS);
                      return QStringLiteral(
                                 "Não foi possível estabelecer a conexão segura (TLS) com o "
                                 "servidor de email localhost:%1: ")
                          .arg(teste.FServidor.portaSemTLS);
                    }},
        TCasoRecusa{"nome_do_certificado",
                    [](TesteRecusa& teste, TEmail& email, const QString&) {
                      // Same server and port, reached by IP, so the certificate no longer matches
                      // the host name.
                      email->SetHost(QStringLiteral("127.0.0.1"));
                      return QStringLiteral(
                                 "O certificado do servidor de email 127.0.0.1:%1 não é "
                                 "confiável: ")
                          .arg(teste.FServidor.portaImplicito);
                    }},
        TCasoRecusa{"sem_autoridade",
                    [](TesteRecusa& teste, TEmail& email, const QString& para) {
                      // Without CertificadoCA the test server's certificate cannot be verified.
                      email = teste.novoEmail(para, teste.implantacaoSem("CertificadoCA"));
                      return QStringLiteral(
                                 "O certificado do servidor de email localhost:%1 não é "
                                 "confiável: ")
                          .arg(teste.FServidor.portaImplicito);
                    }},
        TCasoRecusa{"senha_errada",
                    [](TesteRecusa&, TEmail& email, const QString&) {
                      email->SetPassword(QStringLiteral("outra-senha"));
                      return QStringLiteral("O servidor de email recusou o usuário ou a senha.");
                    }},
        TCasoRecusa{"inalcancavel",
                    [](TesteRecusa&, TEmail& email, const QString&) {
                      // The port was free a moment ago, so the connection is refused.
                      const quint16 porta = portaSemServidor();
                      email->SetPorta(porta);
                      return QStringLiteral(
                                 "Não foi possível conectar ao servidor de email localhost:%1: ")
                          .arg(porta);
                    }},
        TCasoRecusa{
            "anexo_sumiu",
            [](TesteRecusa& teste, TEmail& email, const QString&) {
              // Both files exist when the list is set, then the second is removed; the error names
              // the missing one, not fica.txt.
              const QString sumido = teste.arquivo(QStringLiteral("sumido.pdf"), "x");
              email->SetArquivosAnexos({teste.arquivo(QStringLiteral("fica.txt"), "y"), sumido});
              QFile::remove(sumido);
              return QStringLiteral("Não foi possível ler o anexo %1: ").arg(sumido);
            }},
        // Opens, then fails to read: the upload stops before the end of the data.
        TCasoRecusa{"anexo_ilegivel",
                    [](TesteRecusa&, TEmail& email, const QString&) {
                      // Reading this file fails even though it opens.
                      const QString ilegivel = QStringLiteral("/proc/self/mem");
                      email->SetArquivosAnexos({ilegivel});
                      return QStringLiteral("Não foi possível ler o anexo %1: ").arg(ilegivel);
                    }},
        // The test server takes no non-ASCII address; the recipient before it is not enough.
        TCasoRecusa{"destinatario_recusado",
                    [](TesteRecusa&, TEmail& email, const QString& para) {
                      // "joão" makes the address non-ASCII. The first recipient alone is not
                      // enough to send; the error names the refused one and begins the server's
                      // 5xx reply.
                      const QString recusado = destinatarioUnico("joão");
                      email->SetPara(para + u';' + recusado);
                      return QStringLiteral("O servidor de email recusou o destinatário %1: 5")
                          .arg(recusado);
                    }},
        TCasoRecusa{"remetente_recusado",
                    [](TesteRecusa&, TEmail& email, const QString&) {
                      // A non-ASCII sender is refused before any recipient is tried.
                      email->SetEmail(QStringLiteral("joão@tamaskel.test"));
                      return QStringLiteral(
                          "O servidor de email recusou o remetente joão@tamaskel.test: 5");
                    }},
        TCasoRecusa{"destinatario_invalido",
                    [](TesteRecusa&, TEmail& email, const QString& para) {
                      // One invalid entry after a valid one stops the whole send.
                      email->SetPara(para + QStringLiteral("; Fulano <fulano@>"));
                      return QStringLiteral("Endereço de email inválido: Fulano <fulano@>");
                    }},
        TCasoRecusa{"sem_destinatario",
                    [](TesteRecusa&, TEmail& email, const QString&) {
                      // Only separators, so the list parses to no address.
                      email->SetPara(QStringLiteral(" ; "));
                      return QStringLiteral("Nenhum destinatário informado.");
                    }},
        TCasoRecusa{"sem_servidor",
                    [](TesteRecusa& teste, TEmail& email, const QString& para) {
                      // Without Host the error names the missing key.
                      email = teste.novoEmail(para, teste.implantacaoSem("Host"));
                      return QStringLiteral("A configuração [SMTP] Host não foi encontrada");
                    }},
        TCasoRecusa{"sem_senha",
                    [](TesteRecusa& teste, TEmail& email, const QString& para) {
                      // Without SenhaEmailGeral the send stops before logging in, and the error
                      // names that key.
                      email = teste.novoEmail(para, teste.implantacaoSem("SenhaEmailGeral"));
                      return QStringLiteral(
                          "A configuração [SMTP] SenhaEmailGeral não foi encontrada");
                    }}),
    nomeDoCaso);

}  // namespace
