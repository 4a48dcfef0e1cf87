/*
 * Sends one e-mail through libcurl's SMTP, with TLS required on every connection. Enviar wraps
 * enviar and turns any exception into the text of FRetornoErro and a false result. enviar first
 * parses the recipients, then demands host, sender, user and password, each falling back to the
 * deployment defaults read by the constructor. It then builds the URL and the MIME message and
 * sets up one curl handle. During the exchange three callbacks share one TTroca: one reads the
 * message, one keeps the server's last reply line and one the last command. motivo turns these and
 * the curl code into the error text.
 */
#include "share/enviar_email.h"

#include <curl/curl.h>

#include <QUrl>
#include <exception>
#include <memory>

#include "net/confianca_tls.h"
#include "net/endereco_servidor.h"
#include "net/executor_curl.h"
#include "share/lista_enderecos.h"
#include "share/mensagem_mime.h"
#include "support/cancelamento.h"
#include "support/excecoes.h"

namespace {

constexpr int PortaImplicito = 465;
constexpr int PortaSMTP = 25;
constexpr long EsperaConexaoS = 30;
constexpr long EsperaRespostaS = 120;
// An exchange that moves less than a byte a second for this long is given up.
constexpr long TrocaParadaS = 120;

// The deployment section every key is read from, and the one named in the error texts.
const char Secao[] = "SMTP";

QString faltaConfiguracao(const char* chave) {
  return QStringLiteral(
             "A configuração [%1] %2 não foi encontrada no arquivo de implantação; o "
             "email não foi enviado.")
      .arg(QLatin1String(Secao), QLatin1String(chave));
}

struct TLiberarCurl {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TLiberarLista {
  void operator()(curl_slist* lista) const { curl_slist_free_all(lista); }
};

// What one exchange with the server went through, for the callbacks and the error text.
struct TTroca {
  TMensagemMIME* mensagem = nullptr;
  QString falhaLeitura;     // why the message could not be read to the end
  QByteArray comando;       // the last command: its verb, or the whole MAIL or RCPT line
  QByteArray resposta;      // the server's last reply line
  bool encerrando = false;  // QUIT sent: its reply must not hide the one that failed
  char erro[CURL_ERROR_SIZE] = {};

  // SMTP replies whose code starts with 4 (transient) or 5 (permanent) are refusals, so "550 no
  // such user" counts and "250 OK" does not.
  bool recusada() const { return !resposta.isEmpty() && resposta[0] >= '4' && resposta[0] <= '5'; }
};

size_t aoLerMensagem(char* destino, size_t tamanho, size_t quantidade, void* dados) {
  auto* troca = static_cast<TTroca*>(dados);
  try {
    // libcurl offers size times count bytes; the message's own count of bytes read is handed back
    // as the amount delivered.
    return static_cast<size_t>(troca->mensagem->ler(
        destino, static_cast<qint64>(tamanho) * static_cast<qint64>(quantidade)));
  } catch (const Exception& e) {
    // An exception must not cross libcurl's C frames, so each kind is caught here and its text is
    // kept for motivo.
    troca->falhaLeitura = e.mensagem();
  } catch (const std::exception& e) {
    troca->falhaLeitura = QString::fromUtf8(e.what());
  } catch (...) {
    troca->falhaLeitura = QStringLiteral("Falha inesperada ao ler a mensagem.");
  }
  // The server never gets the final dot, so nothing is delivered.
  return CURL_READFUNC_ABORT;
}

// Every reply line of the server comes through here.
size_t aoResponder(char* dados, size_t, size_t quantidade, void* dadosTroca) {
  auto* troca = static_cast<TTroca*>(dadosTroca);
  // libcurl passes size 1 to header callbacks, so the count alone is the length. Trimming drops
  // the CR LF, and each line replaces the last, so only the final line of a multi-line reply
  // stays.
  if (!troca->encerrando)
    troca->resposta = QByteArray(dados, static_cast<qsizetype>(quantidade)).trimmed();
  return quantidade;
}

// Only the commands' verbs are kept, and the whole MAIL and RCPT lines: the lines of the login
// carry the user and the password.
int aoEnviarComando(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* dadosTroca) {
  auto* troca = static_cast<TTroca*>(dadosTroca);
  // Only the lines libcurl sends to the server arrive as CURLINFO_HEADER_OUT; 0 tells libcurl to
  // go on.
  if (tipo != CURLINFO_HEADER_OUT || troca->encerrando) return 0;
  const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(tamanho)).trimmed();
  const QByteArray maiusculas = linha.toUpper();
  if (maiusculas == "QUIT") troca->encerrando = true;
  // "AUTH LOGIN" keeps just "AUTH". The base64 lines that carry the user and the password match no
  // verb here, so they never reach troca.
  for (const char* verbo : {"EHLO", "HELO", "STARTTLS", "AUTH", "DATA"})
    if (maiusculas == verbo || maiusculas.startsWith(QByteArray(verbo) + ' '))
      troca->comando = verbo;
  if (maiusculas.startsWith("MAIL FROM:") || maiusculas.startsWith("RCPT TO:"))
    troca->comando = linha;
  return 0;
}

QString nomeServidor(const QString& host, int porta) {
  // An IPv6 host gets brackets so the port stays apart: "::1" with 465 gives "[::1]:465".
  return (host.contains(u':') ? u'[' + host + u']' : host) + u':' + QString::number(porta);
}

// The server's refusal is the most precise text, then libcurl's error buffer, then the generic
// text of the code.
QString detalhe(CURLcode resultado, const TTroca& troca) {
  if (troca.recusada()) return QString::fromUtf8(troca.resposta);
  if (troca.erro[0]) return QString::fromUtf8(troca.erro);
  return QString::fromUtf8(curl_easy_strerror(resultado));
}

// The address of a "MAIL FROM:<a>" or "RCPT TO:<a>" line.
QString enderecoDoComando(const QByteArray& comando) {
  const qsizetype abre = comando.indexOf('<');
  const qsizetype fecha = comando.indexOf('>', abre);
  if (abre < 0 || fecha < 0) return {};
  return QString::fromUtf8(comando.sliced(abre + 1, fecha - abre - 1));
}

QString motivo(CURLcode resultado, const TTroca& troca, const QString& servidor) {
  const QString texto = detalhe(resultado, troca);
  // Connection, timeout and TLS failures are named first, whatever the server said last.
  switch (resultado) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("Não foi possível conectar ao servidor de email %1: %2")
          .arg(servidor, texto);
    case CURLE_OPERATION_TIMEDOUT:
      return QStringLiteral("O servidor de email %1 não respondeu a tempo: %2")
          .arg(servidor, texto);
    case CURLE_USE_SSL_FAILED:
      return QStringLiteral(
          "O servidor de email não oferece conexão segura (STARTTLS); o email não foi enviado.");
    case CURLE_PEER_FAILED_VERIFICATION:
      return QStringLiteral("O certificado do servidor de email %1 não é confiável: %2")
          .arg(servidor, texto);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_ENGINE_INITFAILED:
      return QStringLiteral(
                 "Não foi possível estabelecer a conexão segura (TLS) com o servidor de email "
                 "%1: %2")
          .arg(servidor, texto);
    case CURLE_ABORTED_BY_CALLBACK:
      // A read failure gets reported as it is; a callback abort without one falls through to the
      // general text.
      if (!troca.falhaLeitura.isEmpty()) return troca.falhaLeitura;
      break;
    default:
      break;
  }
  if (troca.recusada()) {
    // AUTH is tested first, so a refusal while logging in is never read as a sender or recipient
    // problem.
    if (troca.comando == "AUTH" || resultado == CURLE_LOGIN_DENIED)
      return QStringLiteral(
                 "O servidor de email recusou o usuário ou a senha. Resposta do "
                 "servidor: %1")
          .arg(texto);
    if (troca.comando.toUpper().startsWith("RCPT"))
      return QStringLiteral("O servidor de email recusou o destinatário %1: %2")
          .arg(enderecoDoComando(troca.comando), texto);
    if (troca.comando.toUpper().startsWith("MAIL"))
      return QStringLiteral("O servidor de email recusou o remetente %1: %2")
          .arg(enderecoDoComando(troca.comando), texto);
    if (troca.comando == "DATA")
      return QStringLiteral("O servidor de email recusou a mensagem: %1").arg(texto);
  }
  return QStringLiteral("Falha ao enviar o email pelo servidor %1: %2").arg(servidor, texto);
}

// Where and how securely: never in clear text (without STARTTLS the send fails), the server's
// certificate and name verified, every wait bounded.
void configurarConexao(CURL* c, const QByteArray& url, TConfiancaTLS& confianca, TTroca& troca) {
  // The error buffer and every callback point into troca, so troca must live until the handle is
  // freed.
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, troca.erro);
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  // Without this, libcurl could use signals for DNS timeouts, which are unsafe in a threaded
  // program.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, EsperaConexaoS);
  curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, EsperaRespostaS);
  // Together with TrocaParadaS: under 1 byte a second for 120 seconds ends the exchange with a
  // timeout.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, TrocaParadaS);
  // CURLUSESSL_ALL makes a plain smtp connection fail with CURLE_USE_SSL_FAILED when the server
  // offers no STARTTLS.
  curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  confianca.aplicar(c);
}

// Who sends to whom, the message read from `troca`, and the replies and commands kept for the
// error text. libcurl copies the strings it is given.
void configurarEnvio(CURL* c, const QString& usuario, const QString& senha,
                     const QString& remetente, curl_slist* destinatarios, TTroca& troca) {
  // Forces the LOGIN mechanism even when the server also offers others.
  curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
  curl_easy_setopt(c, CURLOPT_USERNAME, usuario.toUtf8().constData());
  curl_easy_setopt(c, CURLOPT_PASSWORD, senha.toUtf8().constData());
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, remetente.toUtf8().constData());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, destinatarios);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_READFUNCTION, aoLerMensagem);
  curl_easy_setopt(c, CURLOPT_READDATA, &troca);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, aoResponder);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &troca);
  curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, aoEnviarComando);
  curl_easy_setopt(c, CURLOPT_DEBUGDATA, &troca);
  // libcurl calls the debug function only with verbose output on, and aoEnviarComando needs it to
  // see the commands.
  curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
}

}  // namespace

// Only the two standard ports are swapped; any other port, such as 587, is kept as set.
int PortaEfetiva(bool tlsImplicito, int porta) {
  if (tlsImplicito && porta == PortaSMTP) return PortaImplicito;
  if (!tlsImplicito && porta == PortaImplicito) return PortaSMTP;
  return porta;
}

TZevEnviarEmail::TZevEnviarEmail(const TImplantacao& implantacao) {
  try {
    const QString host = implantacao.valor(QLatin1String(Secao), QStringLiteral("Host"));
    // A Host with no port gets 465.
    const TEnderecoServidor servidor = EnderecoServidor(host, PortaImplicito);
    FHostPadrao = servidor.host;
    FPortaPadrao = servidor.porta;
    // A non-blank Host that yields no host is remembered, so exigir can say it is malformed rather
    // than missing.
    FHostInvalido = !host.trimmed().isEmpty() && servidor.host.isEmpty();
    FEmailPadrao = implantacao.valor(QLatin1String(Secao), QStringLiteral("EmailGeral"));
    FSenhaPadrao = implantacao.valor(QLatin1String(Secao), QStringLiteral("SenhaEmailGeral"));
    FCertificadoCA = implantacao.valor(QLatin1String(Secao), QStringLiteral("CertificadoCA"));
  } catch (const Exception& e) {
    // An unreadable file: a send that needs its values says so.
    FErroImplantacao = e.mensagem();
  }
}

QString TZevEnviarEmail::GetEmail() const {
  // A value set by the caller wins; an empty one falls back to the deployment default.
  // GetUsuarioSMTP and GetPassword follow the same rule.
  return FEmail.isEmpty() ? FEmailPadrao : FEmail;
}

QString TZevEnviarEmail::GetUsuarioSMTP() const {
  return FUserName.isEmpty() ? FEmailPadrao : FUserName;
}

QString TZevEnviarEmail::GetPassword() const {
  return FPassword.isEmpty() ? FSenhaPadrao : FPassword;
}

QString TZevEnviarEmail::GetHost() const {
  return FHost.isEmpty() ? FHostPadrao : FHost;
}

int TZevEnviarEmail::GetPorta() const {
  // Port 0 means unset.
  return FPorta == 0 ? FPortaPadrao : FPorta;
}

bool TZevEnviarEmail::Enviar() {
  try {
    enviar();
    return true;
  } catch (const Exception& e) {
    FRetornoErro = e.mensagem();
  } catch (const std::exception& e) {
    FRetornoErro = QStringLiteral("Falha ao enviar o email: %1").arg(QString::fromUtf8(e.what()));
  } catch (...) {
    FRetornoErro = QStringLiteral("Falha inesperada ao enviar o email.");
  }
  // Every exception, a cancellation included, ends here with false and FRetornoErro set.
  return false;
}

QString TZevEnviarEmail::exigir(const QString& valor, const char* chave) const {
  if (!valor.isEmpty()) return valor;
  // An unreadable deployment file explains every missing value, so its error comes before the
  // per-key texts.
  if (!FErroImplantacao.isEmpty()) throw Exception(FErroImplantacao);
  if (FHostInvalido && qstrcmp(chave, "Host") == 0)
    throw Exception(QStringLiteral(
        "A configuração [SMTP] Host do arquivo de implantação não é um servidor válido "
        "(servidor[:porta]); o email não foi enviado."));
  throw Exception(faltaConfiguracao(chave));
}

void TZevEnviarEmail::enviar() {
  // The recipients are checked first, so a bad list is reported even when the configuration is
  // incomplete.
  const QStringList destinatarios = enderecosDaLista(FPara);
  const QString host = exigir(GetHost(), "Host");
  const QString remetente = exigir(GetEmail(), "EmailGeral");
  // With no user set, the general mailbox doubles as the login, hence the same key.
  const QString usuario = exigir(GetUsuarioSMTP(), "EmailGeral");
  const QString senha = exigir(GetPassword(), "SenhaEmailGeral");
  if (!enderecoValido(remetente))
    throw Exception(QStringLiteral("Endereço de email do remetente inválido: %1").arg(remetente));

  // TLS from the first byte for the maker's own mailboxes; STARTTLS, required, for the others.
  const bool implicito = remetente.contains(QLatin1String("@tamaskel"));
  const int porta = PortaEfetiva(implicito, GetPorta());
  QUrl url;
  url.setScheme(implicito ? QStringLiteral("smtps") : QStringLiteral("smtp"));
  // In strict mode a malformed host leaves the URL invalid, which the next check catches.
  url.setHost(host.trimmed(), QUrl::StrictMode);
  url.setPort(porta);
  if (!url.isValid() || url.host().isEmpty() || porta < 1 || porta > 65535)
    throw Exception(QStringLiteral("Endereço do servidor de email inválido: %1")
                        .arg(nomeServidor(host, porta)));
  // The host as QUrl normalised it names the server in every later error.
  const QString servidor = nomeServidor(url.host(), porta);

  TConfiancaTLS confianca(FCertificadoCA);
  // Every attachment is opened here, before any connection.
  TMensagemMIME mensagem(remetente, FAssunto, FCorpo, FArquivosAnexos);

  // Everything the handle points at is declared before it, so it outlives the handle.
  TTroca troca;
  troca.mensagem = &mensagem;
  std::unique_ptr<curl_slist, TLiberarLista> lista;
  for (const QString& destinatario : destinatarios) {
    // curl_slist_append returns the head; null means it failed to allocate, and the list built so
    // far stays owned by lista.
    curl_slist* nova = curl_slist_append(lista.get(), destinatario.toUtf8().constData());
    if (!nova) throw std::bad_alloc();
    if (!lista) lista.reset(nova);  // later appends keep the head
  }
  TExecutorCurl executor;
  // Declared after everything it points at, so it is freed first.
  const std::unique_ptr<CURL, TLiberarCurl> curl(curl_easy_init());
  if (!curl) throw Exception(QStringLiteral("Não foi possível iniciar a libcurl."));

  CURL* c = curl.get();
  configurarConexao(c, url.toEncoded(), confianca, troca);
  configurarEnvio(c, usuario, senha, remetente, lista.get(), troca);

  const TResultadoCurl resultado = executor.executar(c, FCancelamento);
  // Cancellation is checked before the curl code, so a stopped send is never reported as a server
  // failure.
  if (resultado.cancelado) throw ECancelado();
  if (resultado.codigo != CURLE_OK) throw Exception(motivo(resultado.codigo, troca, servidor));
}
