/*
 * Parses "host[:port]" by putting a scheme in front so QUrl reads it as an authority; anything
 * unparsable gives an empty host.
 */
#include "net/endereco_servidor.h"

#include <QUrl>

TEnderecoServidor EnderecoServidor(const QString& valor, int portaPadrao) {
  const QUrl url(QStringLiteral("tmk://") + valor.trimmed(), QUrl::StrictMode);
  const int porta = url.port(portaPadrao);
  if (!url.isValid() || url.host().isEmpty() || porta < 1) return {QString(), portaPadrao};
  return {url.host(), porta};
}
