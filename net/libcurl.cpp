#include "net/libcurl.h"

#include <curl/curl.h>

#include "net/erro_rede.h"

void IniciarLibcurl() {
  static const CURLcode iniciada = curl_global_init(CURL_GLOBAL_DEFAULT);
  if (iniciada != CURLE_OK)
    throw ERede(QStringLiteral("Não foi possível iniciar a libcurl: %1")
                    .arg(QString::fromUtf8(curl_easy_strerror(iniciada))));
}
