#pragma once

#include "controller/falhas.h"
#include "storage/armazenamento_remoto.h"

// Runs a transfer whose failure the user reads in a box: a check that failed and the storage's
// own errors become EFalhaUsuario with their text; a cancel and the user errors pass as they are.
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
  } catch (const EConferencia& e) {
    throw EFalhaUsuario(TMotivoFalha::Conferencia, e.mensagem());
  } catch (const Exception& e) {
    throw EFalhaUsuario(TMotivoFalha::Rede, e.mensagem(),
                        PodeTentarDeNovo(std::current_exception()));
  }
}
