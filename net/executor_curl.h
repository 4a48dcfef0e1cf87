#pragma once

#include <curl/curl.h>

#include <memory>

class TCancelamento;

// How a transfer ended.
struct TResultadoCurl {
  CURLcode codigo = CURLE_OK;
  // Its connection is still open, for the next transfer of the session to reuse.
  bool conexaoAberta = false;
  bool cancelado = false;
};

// Runs libcurl transfers through one multi handle of its own, on the calling thread (a job's
// worker, never the window's): every protocol's transfers go through one. The multi handle keeps
// the connections between transfers, so a session keeps its runner for life. A cancel wakes the
// wait at once and stops the transfer.
class TExecutorCurl {
 public:
  // Raises ERede when libcurl cannot start.
  TExecutorCurl();
  ~TExecutorCurl();
  TExecutorCurl(const TExecutorCurl&) = delete;
  TExecutorCurl& operator=(const TExecutorCurl&) = delete;

  // Runs the transfer to its end; `cancelamento` may be null.
  TResultadoCurl executar(CURL* transferencia, const TCancelamento* cancelamento);

 private:
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> FMulti;
};
