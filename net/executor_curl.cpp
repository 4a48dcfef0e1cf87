#include "net/executor_curl.h"

#include "net/erro_rede.h"
#include "net/libcurl.h"
#include "support/cancelamento.h"

namespace {

// libcurl 7.88 sometimes leaves a whole second between two steps of an FTP transfer (before the
// data connection opens) when its poll waits on its own timers: short polls keep it moving.
constexpr int PollMaximoMs = 20;

bool conexaoAberta(CURL* transferencia) {
  curl_socket_t soquete = CURL_SOCKET_BAD;
  return curl_easy_getinfo(transferencia, CURLINFO_ACTIVESOCKET, &soquete) == CURLE_OK &&
         soquete != CURL_SOCKET_BAD;
}

}  // namespace

TExecutorCurl::TExecutorCurl() : FMulti((IniciarLibcurl(), curl_multi_init()), curl_multi_cleanup) {
  if (!FMulti) throw ERede(QStringLiteral("Não foi possível iniciar a libcurl."));
}

TExecutorCurl::~TExecutorCurl() = default;

TResultadoCurl TExecutorCurl::executar(CURL* transferencia, const TCancelamento* cancelamento) {
  CURLM* multi = FMulti.get();
  TResultadoCurl resultado;
  if (curl_multi_add_handle(multi, transferencia) != CURLM_OK) {
    resultado.codigo = CURLE_FAILED_INIT;
    return resultado;
  }
  const TCancelamento::TDespertador despertador(cancelamento,
                                                [multi] { curl_multi_wakeup(multi); });
  int ativas = 1;
  CURLMcode estado = CURLM_OK;
  for (;;) {
    resultado.cancelado = cancelamento && cancelamento->cancelado();
    if (resultado.cancelado) break;
    estado = curl_multi_perform(multi, &ativas);
    if (estado != CURLM_OK || ativas == 0) break;
    estado = curl_multi_poll(multi, nullptr, 0, PollMaximoMs, nullptr);
    if (estado != CURLM_OK) break;
  }
  resultado.codigo = resultado.cancelado  ? CURLE_ABORTED_BY_CALLBACK
                     : estado == CURLM_OK ? CURLE_OK
                                          : CURLE_RECV_ERROR;
  int restantes = 0;
  while (const CURLMsg* mensagem = curl_multi_info_read(multi, &restantes))
    if (mensagem->msg == CURLMSG_DONE && !resultado.cancelado)
      resultado.codigo = mensagem->data.result;
  // Once removed, the handle no longer shows its connection.
  resultado.conexaoAberta = !resultado.cancelado && conexaoAberta(transferencia);
  curl_multi_remove_handle(multi, transferencia);
  return resultado;
}
