/*
 * Sets up libcurl once per process and sorts its error codes into those worth another attempt.
 */
#include "net/libcurl.h"

#include "net/erro_rede.h"

void IniciarLibcurl() {
  // A function-local static, so curl_global_init runs once even across threads; a failed result is
  // kept and thrown again on every later call.
  static const CURLcode iniciada = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (iniciada != CURLE_OK)
    throw ERede(QStringLiteral("Não foi possível iniciar a libcurl: %1")
                    .arg(QString::fromUtf8(curl_easy_strerror(iniciada))));
}

bool FalhaPassageira(CURLcode codigo) {
  switch (codigo) {
    case CURLE_COULDNT_CONNECT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
    case CURLE_FTP_CANT_GET_HOST:
      return true;
    default:
      return false;
  }
}
