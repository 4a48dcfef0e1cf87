#pragma once

#include <exception>
#include <optional>

#include "controller/dialogos.h"
#include "support/excecoes.h"

// Why a use case failed, as the command line's exit code tells it.
enum class TMotivoFalha {
  Inesperado = 1,       // no failure of the program's own kinds
  EntradaInvalida = 2,  // a file the checks refuse, a name that is not there, a missing setting
  SemSistema = 3,       // no system of the maker's beside the program, or its database unread
  Rede = 4,             // the network or the server refused
  Conferencia = 5,      // what arrived is not what left
  Cancelado = 6,
  Local = 7,        // the user's own folders or files cannot be made or written
  EmAndamento = 8,  // another nightly run of the user's is under way
};

// A failure of a use case for the user to read: the window shows it in a box captioned with the
// program's title, as its own messages are; the command line ends with the reason's code.
class EFalhaUsuario : public EUserException {
 public:
  // `passageira`: the network's failure on the way, which a later attempt may not meet.
  EFalhaUsuario(TMotivoFalha motivo, QString mensagem, bool passageira = false)
      : EUserException(std::move(mensagem)), FMotivo(motivo), FPassageira(passageira) {}
  TMotivoFalha motivo() const { return FMotivo; }
  bool passageira() const { return FPassageira; }

 private:
  TMotivoFalha FMotivo;
  bool FPassageira;
};

// The box the window shows a failure in.
struct TCaixaFalha {
  TTipoMensagem tipo;
  QString titulo;
};

// What the program makes of one failure, wherever it ends up.
struct TDesfechoFalha {
  TMotivoFalha motivo;  // the command line's exit code
  // The window's box; none for what goes to the status log only (a cancel, the program's own
  // errors that no use case put in words for the user).
  std::optional<TCaixaFalha> caixa;
  // The failure was the network's on the way (a connection refused, cut or timed out, a server's
  // "not now"): the same operation a while later may go through. A refusal, a failed check or a
  // cancel is not.
  bool tentarDeNovo = false;
  std::optional<QString> texto;  // the failure's own words; none when it has none
};

// The one table from a failure (any exception) to its outcome.
TDesfechoFalha DesfechoDe(const std::exception_ptr& erro);
