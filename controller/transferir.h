#pragma once

#include "support/cancelamento.h"
#include "support/excecoes.h"

// Runs a transfer whose failure the user reads in a box: a storage's own error becomes an
// EUserException with its text; a cancel and the user errors pass as they are.
template <typename Acao>
void Transferir(Acao&& acao) {
  try {
    acao();
  } catch (const ECancelado&) {
    throw;
  } catch (const EUserWarning&) {
    throw;
  } catch (const EUserException&) {
    throw;
  } catch (const Exception& e) {
    throw EUserException(e.mensagem());
  }
}
