#pragma once

#include <QString>

// A server named by a deployment value "host[:port]" (an IPv6 address in brackets).
struct TEnderecoServidor {
  QString host;  // empty when the value is not of that form
  int porta = 0;
};
// The port is `portaPadrao` when the value names none, or is not of that form.
TEnderecoServidor EnderecoServidor(const QString& valor, int portaPadrao);
