#pragma once

#include "support/excecoes.h"

// A failure of the network plumbing itself (libcurl start-up, the TLS trust), before any
// protocol of the layers above spoke.
class ERede : public Exception {
 public:
  // `passageira`: the network failed on the way (refused, cut, timed out); trying again later
  // may go through.
  explicit ERede(QString mensagem, bool passageira = false)
      : Exception(std::move(mensagem)), FPassageira(passageira) {}
  bool passageira() const { return FPassageira; }

 private:
  bool FPassageira;
};
