#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "net/confianca_tls.h"
#include "net/executor_curl.h"

class QFileDevice;
class TCancelamento;
class QIODevice;

struct TRespostaHttp {
  long status = 0;
  QByteArray corpo;
  QList<QPair<QByteArray, QByteArray>> cabecalhos;  // names in lower case

  QByteArray cabecalho(const QByteArray& nome) const;
  bool sucesso() const { return status >= 200 && status < 300; }
  // The service is busy or down for now (429, 5xx): the client tries such an answer again.
  bool passageira() const;
};

// One HTTPS request: of a drive's API, the shortener, the maker's web server.
struct TPedidoHttp {
  QByteArray metodo = "GET";
  QString url;
  QList<QByteArray> cabecalhos;  // "Name: value"
  QByteArray corpo;
  // A slice of a file sent as the body in place of `corpo`; read as it goes, never held whole.
  QIODevice* origem = nullptr;
  qint64 inicio = 0;
  qint64 tamanho = 0;
  // Where a successful answer's body goes in place of `corpo` of the answer.
  QFileDevice* destino = nullptr;
  // Answers worth trying again besides 429 and 5xx (a drive's own form of throttling).
  bool (*passageira)(const TRespostaHttp& resposta) = nullptr;
  // A probe that must answer soon: one attempt, bounded as a whole. 0: the client's usual
  // attempts, each bounded only by a stall.
  int tempoMaximoS = 0;
};

// Bytes of the body sent and received so far by the request in course.
using TProgressoHttp = std::function<void(qint64 enviados, qint64 recebidos)>;

// Does HTTPS requests over one libcurl handle and one runner (its connections reused), with the
// shared TLS trust, on the calling thread (a job's worker). Throttling (429), server failures (5xx)
// and dropped connections are tried again a bounded number of times, with exponential backoff and
// jitter, or after the pause the service asks for in Retry-After.
class TClienteHttp {
 public:
  explicit TClienteHttp(const QString& arquivoCA);
  ~TClienteHttp();
  TClienteHttp(const TClienteHttp&) = delete;
  TClienteHttp& operator=(const TClienteHttp&) = delete;

  // The answer, whatever its status once the retries are spent; raises ERede when the request
  // could not be made at all, ECancelado once cancelled.
  TRespostaHttp executar(const TPedidoHttp& pedido, const TProgressoHttp& progresso = {});

  // The attempts per request.
  static constexpr int Tentativas = 6;
  // The most an answer's body may hold when it is kept in memory (JSON, an error's text): a
  // service that sends more is failing. A file written to `destino` has no limit.
  static constexpr qsizetype CorpoMaximo = qsizetype{4} * 1024 * 1024;
  // The stop request of the operation the requests belong to; null for none.
  void setCancelamento(const TCancelamento* cancelamento) { FCancelamento = cancelamento; }

 private:
  struct TTentativa;
  CURLcode tentar(TTentativa& tentativa);
  static void anotar(const TTentativa& tentativa, CURLcode codigo);
  void configurar(TTentativa& tentativa, curl_slist* cabecalhos);
  int esperaMs(int tentativa, const TRespostaHttp& resposta) const;
  // The pause before another attempt; a cancel cuts it short.
  void pausar(int ms) const;

  static size_t aoReceber(char* dados, size_t tamanho, size_t quantos, void* tentativa);
  static size_t aoEnviar(char* dados, size_t tamanho, size_t quantos, void* tentativa);
  static int aoRebobinar(void* tentativa, curl_off_t deslocamento, int origem);
  static size_t aoCabecalho(char* dados, size_t tamanho, size_t quantos, void* tentativa);
  static int aoProgredir(void* tentativa, curl_off_t, curl_off_t recebidos, curl_off_t,
                         curl_off_t enviados);

  TConfiancaTLS FConfianca;
  TExecutorCurl FExecutor;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> FCurl;
  const TCancelamento* FCancelamento = nullptr;
};
