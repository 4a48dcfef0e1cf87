#pragma once

#include <QString>

// The misbehaving FTP servers that tests/peers/hostil.sh starts, on 127.0.0.1. A missing or
// incomplete state file raises std::runtime_error.
struct THostilTeste {
  THostilTeste();

  quint16 portaMudo = 0;    // accepts and never greets
  quint16 portaSemTLS = 0;  // refuses AUTH and every login, and records what it receives
  // Any login; listings never end: short lines, or about 1 KB each in a folder named "longas".
  quint16 portaSemFim = 0;
  QString registro;  // the command lines the second one received, as received

  // What the second server received so far; empty when nothing.
  QByteArray recebido() const;
};
