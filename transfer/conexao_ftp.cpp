#include "transfer/conexao_ftp.h"

#include <QUrl>
#include <utility>

#include "net/libcurl.h"
#include "support/cancelamento.h"
#include "support/diario.h"

namespace {

constexpr long TamanhoBuffer = 512L * 1024;
constexpr long EsperaConexaoS = 30;
constexpr long EsperaRespostaS = 60;
constexpr long ManterVivaS = 60;
// A transfer that moves less than a byte a second for this long is given up.
constexpr long TransferenciaParadaS = 120;

const char SemConexao[] = "Não há conexão com o servidor FTP.";
const char Ocupada[] = "Outra operação FTP está em andamento.";

QByteArray urlBase(const TConfiguracaoSessaoFTP& configuracao) {
  QUrl url;
  url.setScheme(configuracao.tls == TModoTLS::Implicito ? QStringLiteral("ftps")
                                                        : QStringLiteral("ftp"));
  url.setHost(configuracao.host.trimmed(), QUrl::StrictMode);
  url.setPort(configuracao.porta);
  url.setPath(QStringLiteral("/"));
  if (!url.isValid() || url.host().isEmpty())
    throw EFTPErro(QStringLiteral("Endereço do servidor FTP inválido: %1").arg(configuracao.host));
  return url.toEncoded();
}

bool protecaoDadosRecusada(const TLeitorRespostas& respostas) {
  const TRespostaFTP* resposta = respostas.respostaA("PROT");
  return resposta && resposta->recusa();
}

QByteArray verboDe(const QByteArray& linha) {
  const qsizetype espaco = linha.indexOf(' ');
  return (espaco < 0 ? linha : linha.first(espaco)).toUpper();
}

// The diagnostic log's copy of what crossed the control connection, one line each; a password
// never (libcurl's debug stream holds it in the clear).
void anotarNoDiario(const char* sentido, QByteArrayView dados) noexcept {
  try {
    for (const QByteArray& bruta : dados.toByteArray().split('\n')) {
      QByteArray linha = bruta.trimmed();
      if (linha.isEmpty()) continue;
      const QByteArray verbo = verboDe(linha);
      if (*sentido == '>' && (verbo == "PASS" || verbo == "ACCT")) linha = verbo + " ****";
      TDiario::escrever("FTP", QLatin1String(sentido) + u' ' + QString::fromUtf8(linha));
    }
  } catch (...) {
    // The log is an aid: the transfer goes on without the line.
  }
}

}  // namespace

// --- Quote commands

TConexaoFTP::TListaComandos::TListaComandos(const QList<QByteArray>& linhas) {
  for (const QByteArray& linha : linhas) {
    curl_slist* lista = curl_slist_append(FLista, ('*' + linha).constData());
    if (!lista) throw std::bad_alloc();
    FLista = lista;
  }
}

TConexaoFTP::TListaComandos& TConexaoFTP::TListaComandos::operator=(
    TListaComandos&& outra) noexcept {
  std::swap(FLista, outra.FLista);
  return *this;
}

// --- Opening and closing

std::unique_ptr<TConexaoFTP> TConexaoFTP::abrir(const TConfiguracaoSessaoFTP& configuracao,
                                                TLeitorRespostas& respostas,
                                                const TCancelamento* cancelamento) {
  const bool exigeTLS = configuracao.tls != TModoTLS::Opcional;
  try {
    return std::unique_ptr<TConexaoFTP>(new TConexaoFTP(
        configuracao, respostas, cancelamento, exigeTLS ? CURLUSESSL_ALL : CURLUSESSL_TRY));
  } catch (const EFTPErro&) {
    // libcurl gives up when TLS is required and PROT P is refused; TLS on the control
    // connection alone still keeps the password and the commands private.
    if (!exigeTLS || !protecaoDadosRecusada(respostas)) throw;
    return std::unique_ptr<TConexaoFTP>(
        new TConexaoFTP(configuracao, respostas, cancelamento, CURLUSESSL_CONTROL));
  }
}

TConexaoFTP::TConexaoFTP(const TConfiguracaoSessaoFTP& configuracao, TLeitorRespostas& respostas,
                         const TCancelamento* cancelamento, long nivelTLS)
    : FRespostas(respostas),
      FCancelamento(cancelamento),
      FConfianca(configuracao.certificadoCA),
      FUrlBase(urlBase(configuracao)),
      FExecutor(std::make_unique<TExecutorCurl>()),
      FCurl(curl_easy_init(), curl_easy_cleanup) {
  if (!FCurl) throw EFTPErro(QStringLiteral("Não foi possível iniciar a libcurl."));
  configurar(configuracao, nivelTLS);
  entrar(configuracao.tls != TModoTLS::Opcional);
  // With CURLUSESSL_CONTROL, PROT C is what was sent.
  if (!configuracao.modoPassivo && nivelTLS != CURLUSESSL_CONTROL) recusarDadosAtivosComTLS();
}

TConexaoFTP::~TConexaoFTP() {
  encerrar();
}

void TConexaoFTP::configurar(const TConfiguracaoSessaoFTP& configuracao, long nivelTLS) {
  CURL* curl = FCurl.get();
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, FErro);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_USERNAME, configuracao.usuario.toUtf8().constData());
  curl_easy_setopt(curl, CURLOPT_PASSWORD, configuracao.senha.toUtf8().constData());
  // Paths go to the server as given, relative to the folder the session is in.
  curl_easy_setopt(curl, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
  curl_easy_setopt(curl, CURLOPT_IPRESOLVE, static_cast<long>(CURL_IPRESOLVE_V4));
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPALIVE, 1L);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPIDLE, ManterVivaS);
  curl_easy_setopt(curl, CURLOPT_TCP_KEEPINTVL, ManterVivaS);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, EsperaConexaoS);
  curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, EsperaRespostaS);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, TransferenciaParadaS);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, TamanhoBuffer);
  curl_easy_setopt(curl, CURLOPT_UPLOAD_BUFFERSIZE, TamanhoBuffer);
  if (!configuracao.modoPassivo) curl_easy_setopt(curl, CURLOPT_FTPPORT, "-");
  configurarTLS(configuracao, nivelTLS);
  configurarRetornos();
}

void TConexaoFTP::configurarTLS(const TConfiguracaoSessaoFTP& configuracao, long nivelTLS) {
  CURL* curl = FCurl.get();
  curl_easy_setopt(curl, CURLOPT_USE_SSL, nivelTLS);
  FConfianca.aplicar(curl);
  // TLS 1.2 only: with 1.3, libcurl resumes a data connection with a ticket that the last data
  // connection used up, and servers that require resumption (vsftpd's default) refuse the next
  // transfer of the session.
  curl_easy_setopt(
      curl, CURLOPT_SSLVERSION,
      static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  if (configuracao.chavePublicaFixa.isEmpty()) return;
  // The user trusts this very key, whoever signed its certificate and for whatever name.
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY,
                   configuracao.chavePublicaFixa.toLatin1().constData());
}

void TConexaoFTP::configurarRetornos() {
  CURL* curl = FCurl.get();
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, aoResponder);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, this);
  // The debug stream tells which command each reply answers (only the verb is kept), and feeds the
  // diagnostic log.
  curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, aoEnviarComando);
  curl_easy_setopt(curl, CURLOPT_DEBUGDATA, this);
  curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, aoReceber);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, aoEnviar);
  curl_easy_setopt(curl, CURLOPT_READDATA, this);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, aoProgredir);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

void TConexaoFTP::entrar(bool exigeTLS) {
  TDiario::escrever("FTP", QStringLiteral("conectando a %1").arg(QString::fromUtf8(FUrlBase)));
  prepararPedido({}, {"FEAT"});
  const CURLcode resultado = executar();
  if (protecaoDadosRecusada(FRespostas))
    FRespostas.anotar(
        QStringLiteral("O servidor recusou proteger as conexões de dados (PROT P): "
                       "os arquivos trafegam sem criptografia."));
  if (resultado != CURLE_OK) falhar(resultado);
  FLogada = true;
  const char* pastaInicial = nullptr;
  if (curl_easy_getinfo(FCurl.get(), CURLINFO_FTP_ENTRY_PATH, &pastaInicial) == CURLE_OK &&
      pastaInicial)
    FPastaInicial = QString::fromUtf8(pastaInicial);
  const TRespostaFTP* autenticacao = FRespostas.respostaA("AUTH");
  FProtegida = exigeTLS || (autenticacao && !autenticacao->recusa());
  const TRespostaFTP* recursos = FRespostas.respostaA("FEAT");
  if (!recursos || recursos->recusa()) return;
  for (const QString& linha : recursos->linhas) {
    const QString recurso = linha.trimmed().toUpper();
    FOfereceMLSD = FOfereceMLSD || recurso.startsWith(QLatin1String("MLST")) ||
                   recurso.startsWith(QLatin1String("MLSD"));
  }
  FComandoHash = comandoHashDoFEAT(recursos->linhas);
}

// libcurl 7.87 and 7.88 stall on a protected data connection that the server opens (active mode)
// until the transfer times out: better to say so at once.
void TConexaoFTP::recusarDadosAtivosComTLS() {
  const curl_version_info_data* versao = curl_version_info(CURLVERSION_NOW);
  const bool versaoFalha = versao->version_num >= 0x075700 && versao->version_num < 0x080000;
  const TRespostaFTP* protecao = FRespostas.respostaA("PROT");
  if (!versaoFalha || !protecao || protecao->recusa()) return;
  encerrar();
  throw EFTPErro(QStringLiteral("O modo ativo com TLS não funciona com a libcurl %1: use o modo "
                                "passivo.")
                     .arg(QString::fromLatin1(versao->version)));
}

void TConexaoFTP::encerrar() noexcept {
  if (FOcupada) {
    FCancelada = true;
    return;
  }
  try {
    if (FLogada) comandos({"QUIT"});
  } catch (...) {
    // Closing anyway.
  }
  fechar();
}

void TConexaoFTP::fechar() noexcept {
  FLogada = false;
  // Closing may fail too; the reason of the call that just failed must stay.
  if (FCurl) curl_easy_setopt(FCurl.get(), CURLOPT_ERRORBUFFER, nullptr);
  FCurl.reset();
  FExecutor.reset();
}

// --- Calls

TRespostaFTP TConexaoFTP::comandos(const QList<QByteArray>& linhas) {
  prepararPedido({}, linhas);
  pedir();
  const TRespostaFTP* resposta = FRespostas.respostaA(verboDe(linhas.last()));
  if (!resposta)
    throw EFTPErro(QStringLiteral("O servidor não respondeu a %1.")
                       .arg(QString::fromUtf8(verboDe(linhas.last()))));
  return *resposta;
}

void TConexaoFTP::receber(const QString& caminho, const char* comandoLista, IDestinoFTP& destino,
                          qint64 inicio) {
  prepararPedido(caminho);
  curl_easy_setopt(FCurl.get(), CURLOPT_NOBODY, 0L);
  curl_easy_setopt(FCurl.get(), CURLOPT_CUSTOMREQUEST, comandoLista);
  curl_easy_setopt(FCurl.get(), CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(inicio));
  // libcurl sends REST only after its own SIZE.
  curl_easy_setopt(FCurl.get(), CURLOPT_IGNORE_CONTENT_LENGTH,
                   !comandoLista && inicio == 0 ? 1L : 0L);
  FDestino = &destino;
  pedir();
}

void TConexaoFTP::enviar(const QString& caminho, qint64 tamanho, IOrigemFTP& origem, bool anexar) {
  prepararPedido(caminho);
  curl_easy_setopt(FCurl.get(), CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(FCurl.get(), CURLOPT_APPEND, anexar ? 1L : 0L);
  curl_easy_setopt(FCurl.get(), CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(tamanho));
  FOrigem = &origem;
  pedir();
}

// Every option a call may change is set again, so nothing leaks from the call before. Not during
// a call (an event handler of the running transfer): the handle is in use.
void TConexaoFTP::prepararPedido(const QString& caminho, const QList<QByteArray>& comandos) {
  if (FOcupada) throw EFTPErro(QString::fromUtf8(Ocupada));
  if (!FCurl) throw EFTPErro(QString::fromUtf8(SemConexao));
  CURL* curl = FCurl.get();
  const QByteArray url = FUrlBase + QUrl::toPercentEncoding(caminho, "/");
  curl_easy_setopt(curl, CURLOPT_URL, url.constData());
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 0L);
  curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
  curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(-1));
  curl_easy_setopt(curl, CURLOPT_RESUME_FROM_LARGE, static_cast<curl_off_t>(0));
  curl_easy_setopt(curl, CURLOPT_APPEND, 0L);
  curl_easy_setopt(curl, CURLOPT_IGNORE_CONTENT_LENGTH, 0L);
  FComandos = TListaComandos(comandos);
  curl_easy_setopt(curl, CURLOPT_QUOTE, FComandos.lista());
  FDestino = nullptr;
  FOrigem = nullptr;
}

void TConexaoFTP::pedir() {
  if (!FLogada) throw EFTPErro(QString::fromUtf8(SemConexao));
  const CURLcode resultado = executar();
  if (resultado != CURLE_OK) falhar(resultado);
}

CURLcode TConexaoFTP::executar() {
  FOcupada = true;
  FFalhaRetorno = nullptr;
  FErro[0] = '\0';
  FRespostas.limpar();
  const TResultadoCurl resultado = FExecutor->executar(FCurl.get(), FCancelamento);
  FCancelada = FCancelada || resultado.cancelado;
  FOcupada = false;
  FDestino = nullptr;
  FOrigem = nullptr;
  // A call that failed without a refusal from the server (a transfer cut midway) leaves a control
  // connection nobody can trust, though libcurl may still hold it: it is not used again.
  const QList<TRespostaFTP>& respostas = FRespostas.respostas();
  const bool recusada = !respostas.isEmpty() && respostas.last().recusa();
  if (FCancelada || FPerdida || !resultado.conexaoAberta ||
      (resultado.codigo != CURLE_OK && !recusada))
    fechar();
  if (FFalhaRetorno) std::rethrow_exception(std::exchange(FFalhaRetorno, nullptr));
  return resultado.codigo;
}

// --- Errors

void TConexaoFTP::falhar(CURLcode resultado) const {
  if (FCancelada) throw ECancelado();
  if (FPerdida)
    throw EFTPErro(QStringLiteral("A conexão com o servidor FTP caiu; conecte novamente."),
                   TTipoFalha::Rede);
  const QByteArray& certificado = FConfianca.certificadoServidor();
  if ((resultado == CURLE_PEER_FAILED_VERIFICATION ||
       resultado == CURLE_SSL_PINNEDPUBKEYNOTMATCH) &&
      !certificado.isEmpty())
    throw EFTPCertificadoNaoConfiavel(
        QStringLiteral("O certificado do servidor não é confiável: %1").arg(motivo(resultado)),
        chavePublicaDoCertificado(certificado), impressaoDigitalDoCertificado(certificado));
  throw EFTPErro(motivo(resultado), tipoFalha(resultado));
}

// A refusal in the server's words lasts as its code says; without one, libcurl's code tells.
TTipoFalha TConexaoFTP::tipoFalha(CURLcode resultado) const {
  const QList<TRespostaFTP>& respostas = FRespostas.respostas();
  if (!respostas.isEmpty() && respostas.last().recusa()) return respostas.last().tipoFalha();
  return FalhaPassageira(resultado) ? TTipoFalha::Rede : TTipoFalha::Recusa;
}

// The server's own words when its last reply refused something, otherwise libcurl's.
QString TConexaoFTP::motivo(CURLcode resultado) const {
  const QList<TRespostaFTP>& respostas = FRespostas.respostas();
  QString detalhe = !respostas.isEmpty() && respostas.last().recusa() ? respostas.last().texto()
                    : FErro[0]                                        ? QString::fromUtf8(FErro)
                               : QString::fromUtf8(curl_easy_strerror(resultado));
  switch (resultado) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      return QStringLiteral("Não foi possível conectar ao servidor FTP: %1").arg(detalhe);
    case CURLE_USE_SSL_FAILED:
      return QStringLiteral(
                 "O servidor não aceitou a conexão segura (TLS); usuário e senha não foram "
                 "enviados: %1")
          .arg(detalhe);
    default:
      return detalhe;
  }
}

// --- libcurl callbacks: nothing may be thrown through libcurl, so exceptions wait for the call
// to return.

template <typename F>
bool TConexaoFTP::protegido(F&& acao) noexcept {
  try {
    return acao();
  } catch (...) {
    FFalhaRetorno = std::current_exception();
    return false;
  }
}

size_t TConexaoFTP::aoResponder(char* dados, size_t, size_t quantidade, void* dadosConexao) {
  auto* conexao = static_cast<TConexaoFTP*>(dadosConexao);
  const bool segue = conexao->protegido([&] {
    const int codigo =
        conexao->FRespostas.receberLinha(QByteArrayView(dados, static_cast<qsizetype>(quantidade)));
    // A greeting after login: libcurl dialed again, and the new session sits elsewhere.
    if (conexao->FLogada && codigo == 220) conexao->FPerdida = true;
    return !conexao->FPerdida;
  });
  return segue ? quantidade : 0;
}

int TConexaoFTP::aoEnviarComando(CURL*, curl_infotype tipo, char* dados, size_t tamanho,
                                 void* dadosConexao) {
  auto* conexao = static_cast<TConexaoFTP*>(dadosConexao);
  const QByteArrayView linha(dados, static_cast<qsizetype>(tamanho));
  if (tipo == CURLINFO_HEADER_IN) anotarNoDiario("<", linha);
  if (tipo == CURLINFO_HEADER_OUT) {
    anotarNoDiario(">", linha);
    conexao->protegido([&] {
      conexao->FRespostas.comandoEnviado(linha);
      if (verboDe(linha.toByteArray()) == "TYPE") conexao->FBinario = linha.trimmed().endsWith('I');
      return true;
    });
  }
  return 0;
}

// A cancel stops the transfer at the next block, also within one pass of libcurl's loop, where a
// fast link moves megabytes.
bool TConexaoFTP::interrompida() {
  FCancelada = FCancelada || (FCancelamento && FCancelamento->cancelado());
  return FCancelada;
}

size_t TConexaoFTP::aoReceber(char* dados, size_t, size_t quantidade, void* dadosConexao) {
  auto* conexao = static_cast<TConexaoFTP*>(dadosConexao);
  if (conexao->interrompida()) return 0;
  if (!conexao->FDestino) return quantidade;
  const bool segue = conexao->protegido([&] {
    conexao->FDestino->receber(QByteArrayView(dados, static_cast<qsizetype>(quantidade)));
    return true;
  });
  return segue ? quantidade : 0;
}

size_t TConexaoFTP::aoEnviar(char* destino, size_t tamanho, size_t quantidade, void* dadosConexao) {
  auto* conexao = static_cast<TConexaoFTP*>(dadosConexao);
  qint64 lidos = 0;
  const bool segue = conexao->FOrigem && !conexao->interrompida() && conexao->protegido([&] {
    lidos = conexao->FOrigem->ler(destino,
                                  static_cast<qint64>(tamanho) * static_cast<qint64>(quantidade));
    return true;
  });
  return segue ? static_cast<size_t>(lidos) : CURL_READFUNC_ABORT;
}

int TConexaoFTP::aoProgredir(void* dadosConexao, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<TConexaoFTP*>(dadosConexao)->interrompida() ? 1 : 0;
}
