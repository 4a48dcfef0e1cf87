/*
 * Runs HTTP requests through one reused libcurl handle and retries them. executar loops over
 * attempts, giving each a fresh TTentativa that the static callbacks receive as their context. It
 * stops on success, on a non-transient answer, on the last attempt, and after the first attempt of
 * any request with an overall time limit. The callbacks write a 2xx body to the destination file
 * and any other body to memory under a size cap, read the upload from the source device, record
 * headers and the final status, and report progress. Each attempt is logged, and the wait between
 * attempts follows Retry-After or backs off exponentially.
 */
#include "net/cliente_http.h"

#include <QElapsedTimer>
#include <QFileDevice>
#include <QRandomGenerator>
#include <algorithm>
#include <chrono>
#include <thread>

#include "net/diario_http.h"
#include "net/erro_rede.h"
#include "net/libcurl.h"
#include "support/cancelamento.h"
#include "support/diario.h"

namespace {

// Connection timeout, in seconds.
constexpr long EsperaConexaoS = 30;
// A transfer that moves nothing for this long is dropped (and tried again); big files have no
// overall time limit.
constexpr long ParadoS = 60;
// This is 262144 bytes, used for both download and upload buffers.
constexpr long BufferBytes = 256L * 1024;
constexpr int EsperaBaseMs = 500;
// With EsperaBaseMs 500, the doubling reaches this 32-second cap from the seventh attempt on.
constexpr int EsperaMaximaMs = 32000;
constexpr int RetryAfterMaximoS = 300;

}  // namespace

// These are the statuses retried for every request; pedido.passageira can mark other answers as
// transient too.
bool TRespostaHttp::passageira() const {
  return status == 429 || status == 500 || status == 502 || status == 503 || status == 504 ||
         status == 509;
}

QByteArray TRespostaHttp::cabecalho(const QByteArray& nome) const {
  // Names are compared in lower case because aoCabecalho stores them lowered. The first match
  // wins, and a missing header gives an empty array.
  const QByteArray procurado = nome.toLower();
  for (const auto& [chave, valor] : cabecalhos)
    if (chave == procurado) return valor;
  return {};
}

// Holds one attempt's state. It lives on executar's stack, and libcurl hands its address to every
// callback during the transfer.
struct TClienteHttp::TTentativa {
  const TPedidoHttp& pedido;
  const TProgressoHttp& progresso;
  const TCancelamento* cancelamento;
  TRespostaHttp resposta;
  qint64 enviados = 0;
  bool falhaDestino = false;
  bool corpoExcedido = false;
  // libcurl writes its detailed error text here. The buffer starts zeroed, so an empty first byte
  // means libcurl wrote nothing.
  char erro[CURL_ERROR_SIZE] = {};

  QElapsedTimer tempo;

  bool cancelada() const { return cancelamento && cancelamento->cancelado(); }
  QString motivo(CURLcode codigo) const {
    // libcurl's own text is preferred because it is more specific than the generic text for the
    // code.
    return erro[0] ? QString::fromUtf8(erro) : QString::fromUtf8(curl_easy_strerror(codigo));
  }
};

TClienteHttp::TClienteHttp(const QString& arquivoCA)
    : FConfianca(arquivoCA), FCurl(curl_easy_init(), curl_easy_cleanup) {
  if (!FCurl) throw ERede(QStringLiteral("libcurl indisponível."));
}

TClienteHttp::~TClienteHttp() = default;

TRespostaHttp TClienteHttp::executar(const TPedidoHttp& pedido, const TProgressoHttp& progresso) {
  for (int numero = 1;; ++numero) {
    // Each attempt starts fresh, so flags, the body and the headers never carry over from an
    // earlier attempt.
    TTentativa tentativa{pedido, progresso, FCancelamento, {}, 0, false, false, {}, {}};
    // A second attempt writes the file from its start again.
    if (pedido.destino && !(pedido.destino->seek(0) && pedido.destino->resize(0)))
      throw ERede(QStringLiteral("Não foi possível gravar o arquivo: %1")
                      .arg(pedido.destino->errorString()));
    // tentar throws ECancelado on cancel, so a cancelled attempt is never logged.
    const CURLcode codigo = tentar(tentativa);
    anotar(tentativa, codigo);
    // A local write failure or an oversized body ends the request at once and is never retried.
    if (tentativa.falhaDestino)
      throw ERede(QStringLiteral("Não foi possível gravar o arquivo: %1")
                      .arg(pedido.destino->errorString()));
    if (tentativa.corpoExcedido)
      throw ERede(QStringLiteral("A resposta do serviço passou de %1 MiB e foi recusada.")
                      .arg(CorpoMaximo / (qsizetype{1024} * 1024)));
    // After a completed transfer, the status or the caller's predicate decides whether to retry;
    // after a libcurl failure, FalhaPassageira judges the code.
    const bool passageira = codigo == CURLE_OK
                                ? tentativa.resposta.passageira() ||
                                      (pedido.passageira && pedido.passageira(tentativa.resposta))
                                : FalhaPassageira(codigo);
    // A request with an overall time limit gets a single attempt, so retries cannot multiply that
    // limit.
    const bool ultima = numero == Tentativas || pedido.tempoMaximoS > 0;
    // Only transport failures throw, and the exception carries whether a retry could help. HTTP
    // error statuses are returned to the caller as responses.
    if (codigo != CURLE_OK && (!passageira || ultima))
      throw ERede(
          QStringLiteral("Falha de comunicação com o serviço: %1").arg(tentativa.motivo(codigo)),
          passageira);
    // A transient status on the last attempt is returned rather than thrown.
    if (!passageira || ultima) return tentativa.resposta;
    pausar(esperaMs(numero, tentativa.resposta));
  }
}

void TClienteHttp::pausar(int ms) const {
  // Without a cancellation object the wait cannot be interrupted. With one, a false from dormir
  // ends the wait with ECancelado.
  if (!FCancelamento)
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  else if (!FCancelamento->dormir(ms))
    throw ECancelado();
}

// Retry-After (seconds) when the service sends it; otherwise doubling from the base, with up to
// one base of jitter so that clients do not come back together.
int TClienteHttp::esperaMs(int tentativa, const TRespostaHttp& resposta) const {
  bool ok = false;
  // An HTTP-date Retry-After fails toInt and falls through to the back-off.
  const int segundos = resposta.cabecalho("retry-after").trimmed().toInt(&ok);
  // "120" gives 120000 ms; "600" is capped to 300000 ms.
  if (ok && segundos >= 0) return std::min(segundos, RetryAfterMaximoS) * 1000;
  // Attempt 1 gives 500 ms and attempt 3 gives 2000 ms. The shift stops at 10 and the result is
  // capped, so attempt 12 gives 32000 ms. Up to 500 ms of jitter is then added.
  const int exponencial = std::min(EsperaBaseMs << std::min(tentativa - 1, 10), EsperaMaximaMs);
  return exponencial + static_cast<int>(QRandomGenerator::global()->bounded(EsperaBaseMs + 1));
}

// Every attempt, so that a retried request shows each of its answers.
void TClienteHttp::anotar(const TTentativa& tentativa, CURLcode codigo) {
  const TPedidoHttp& pedido = tentativa.pedido;
  // Measured from the start in tentar, so the time covers only the transfer and not the wait
  // before it.
  const qint64 ms = tentativa.tempo.elapsed();
  TDiario::escrever(
      "HTTP",
      codigo == CURLE_OK
          ? LinhaDiarioHttp(pedido.metodo, pedido.url, tentativa.resposta.status, ms,
                            tentativa.resposta.corpo)
          : LinhaDiarioHttpSemResposta(pedido.metodo, pedido.url, ms, tentativa.motivo(codigo)));
}

CURLcode TClienteHttp::tentar(TTentativa& tentativa) {
  // The header list is rebuilt for each attempt and freed only when tentar returns, because
  // libcurl reads it throughout the transfer.
  curl_slist* cabecalhos = nullptr;
  for (const QByteArray& linha : tentativa.pedido.cabecalhos)
    cabecalhos = curl_slist_append(cabecalhos, linha.constData());
  // libcurl would wait a second for "100 Continue" before each body.
  cabecalhos = curl_slist_append(cabecalhos, "Expect:");
  const std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> lista(cabecalhos,
                                                                          curl_slist_free_all);
  configurar(tentativa, cabecalhos);
  tentativa.tempo.start();
  const TResultadoCurl resultado = FExecutor.executar(FCurl.get(), FCancelamento);
  // Cancellation is checked again even when the executor reports none, in case the request was
  // cancelled just as the transfer ended.
  if (resultado.cancelado || (FCancelamento && FCancelamento->cancelado())) throw ECancelado();
  // This is the final response's code and replaces the status taken from the header lines.
  curl_easy_getinfo(FCurl.get(), CURLINFO_RESPONSE_CODE, &tentativa.resposta.status);
  return resultado.codigo;
}

void TClienteHttp::configurar(TTentativa& tentativa, curl_slist* cabecalhos) {
  CURL* c = FCurl.get();
  const TPedidoHttp& pedido = tentativa.pedido;
  // Resetting clears every option from the previous request, so nothing carries over, including
  // upload mode or a body.
  curl_easy_reset(c);
  const QByteArray url = pedido.url.toUtf8();
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  // Only http and https are allowed.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // Without this, libcurl may use signals for timeouts, which is unsafe in threaded programs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, EsperaConexaoS);
  // Fewer than 1 byte per second for ParadoS seconds aborts the transfer.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, ParadoS);
  // Zero means no overall limit.
  curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(pedido.tempoMaximoS));
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, tentativa.erro);
  // Large files move in fewer, larger callbacks.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, BufferBytes);
  curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, BufferBytes);
  FConfianca.aplicar(c);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, cabecalhos);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, aoCabecalho);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &tentativa);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, aoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &tentativa);
  // Progress has to be enabled, or aoProgredir is never called and a cancel waits for the next
  // data callback.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, aoProgredir);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &tentativa);
  // An upload reads pedido.tamanho bytes from the device, starting at pedido.inicio.
  if (pedido.origem) {
    pedido.origem->seek(pedido.inicio);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, aoEnviar);
    curl_easy_setopt(c, CURLOPT_READDATA, &tentativa);
    curl_easy_setopt(c, CURLOPT_SEEKFUNCTION, aoRebobinar);
    curl_easy_setopt(c, CURLOPT_SEEKDATA, &tentativa);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(pedido.tamanho));
  } else if (pedido.metodo != "GET") {
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(pedido.corpo.size()));
    // POSTFIELDS does not copy the data, so pedido.corpo has to stay alive until the transfer
    // ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, pedido.corpo.constData());
  }
  // This sets the verb sent whatever the mode, such as PUT for an upload or DELETE.
  curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, pedido.metodo.constData());
}

size_t TClienteHttp::aoReceber(char* dados, size_t tamanho, size_t quantos, void* contexto) {
  auto* tentativa = static_cast<TTentativa*>(contexto);
  // Returning less than total makes libcurl abort the transfer; the flags tell executar why.
  if (tentativa->cancelada()) return 0;
  const size_t total = tamanho * quantos;
  QFileDevice* destino = tentativa->pedido.destino;
  // An error's body is the service's explanation, not the file.
  if (destino && tentativa->resposta.status >= 200 && tentativa->resposta.status < 300) {
    if (destino->write(dados, static_cast<qint64>(total)) != static_cast<qint64>(total)) {
      tentativa->falhaDestino = true;
      return 0;
    }
  } else {
    // A body over CorpoMaximo is refused as soon as it would pass the cap, not after it is fully
    // received.
    if (tentativa->resposta.corpo.size() + static_cast<qsizetype>(total) > CorpoMaximo) {
      tentativa->corpoExcedido = true;
      return 0;
    }
    tentativa->resposta.corpo.append(dados, static_cast<qsizetype>(total));
  }
  return total;
}

size_t TClienteHttp::aoEnviar(char* dados, size_t tamanho, size_t quantos, void* contexto) {
  auto* tentativa = static_cast<TTentativa*>(contexto);
  if (tentativa->cancelada()) return CURL_READFUNC_ABORT;
  // The read is limited to what remains of pedido.tamanho, so a longer device is never read past
  // the range.
  const qint64 restante = tentativa->pedido.tamanho - tentativa->enviados;
  const qint64 lidos = tentativa->pedido.origem->read(
      dados, std::min(restante, static_cast<qint64>(tamanho * quantos)));
  // A device read error aborts the upload.
  if (lidos < 0) return CURL_READFUNC_ABORT;
  tentativa->enviados += lidos;
  return static_cast<size_t>(lidos);
}

// libcurl sends the body again when a reused connection turns out closed.
int TClienteHttp::aoRebobinar(void* contexto, curl_off_t deslocamento, int origem) {
  auto* tentativa = static_cast<TTentativa*>(contexto);
  // Only absolute seeks within the range are honoured. The offset is relative to pedido.inicio, so
  // with inicio 1000 a seek to 0 rewinds the device to 1000.
  if (origem != SEEK_SET || deslocamento < 0 || deslocamento > tentativa->pedido.tamanho ||
      !tentativa->pedido.origem->seek(tentativa->pedido.inicio + deslocamento))
    return CURL_SEEKFUNC_CANTSEEK;
  tentativa->enviados = deslocamento;
  return CURL_SEEKFUNC_OK;
}

// Keeps the status of the last status line (a redirect or "100 Continue" may come before).
size_t TClienteHttp::aoCabecalho(char* dados, size_t tamanho, size_t quantos, void* contexto) {
  auto* tentativa = static_cast<TTentativa*>(contexto);
  const size_t total = tamanho * quantos;
  const QByteArray linha = QByteArray(dados, static_cast<qsizetype>(total)).trimmed();
  if (linha.startsWith("HTTP/")) {
    // A new status line clears the headers, so only the final response's headers remain.
    tentativa->resposta.cabecalhos.clear();
    // "HTTP/1.1 200 OK" gives 200.
    tentativa->resposta.status = linha.split(' ').value(1).toLong();
  } else if (const qsizetype doisPontos = linha.indexOf(':'); doisPontos > 0) {
    tentativa->resposta.cabecalhos.append(
        {linha.left(doisPontos).trimmed().toLower(), linha.mid(doisPontos + 1).trimmed()});
  }
  return total;
}

// A cancel stops the request also within one pass of libcurl's loop, where a fast link moves
// megabytes.
int TClienteHttp::aoProgredir(void* contexto, curl_off_t, curl_off_t recebidos, curl_off_t,
                              curl_off_t enviados) {
  auto* tentativa = static_cast<TTentativa*>(contexto);
  // A nonzero return makes libcurl abort the transfer.
  if (tentativa->cancelada()) return 1;
  // The callback takes bytes sent first and bytes received second.
  if (tentativa->progresso) tentativa->progresso(enviados, recebidos);
  return 0;
}
