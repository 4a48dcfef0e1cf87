#pragma once

#include "controller/falhas.h"
#include "support/cancelamento.h"

// Runs a transfer whose failure the user reads in a box: a failure the window would only log
// becomes EFalhaUsuario with its text and outcome; a cancel and what the window shows in a box
// already pass as they are.
template <typename Acao>
void Transferir(Acao&& acao) {
  try {
    acao();
  } catch (const ECancelado&) {
    throw;
  } catch (const Exception& e) {
    const TDesfechoFalha desfecho = DesfechoDe(std::current_exception());
    if (desfecho.caixa) throw;
    throw EFalhaUsuario(desfecho.motivo, e.mensagem(), desfecho.tentarDeNovo);
  }
}
