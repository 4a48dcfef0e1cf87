#pragma once

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>

#include "support/excecoes.h"

// The operation was cancelled by the user ("Cancelar", closing the window) or by whoever started
// it; nothing it wrote stands as done.
class ECancelado : public Exception {
 public:
  ECancelado();
  using Exception::Exception;
};

// The stop request of one operation, shared between the thread that runs it and the one that may
// cancel it. Each operation gets its own: cancelling one never touches another.
class TCancelamento {
 public:
  TCancelamento() = default;
  TCancelamento(const TCancelamento&) = delete;
  TCancelamento& operator=(const TCancelamento&) = delete;

  // From any thread; runs every waker once.
  void cancelar();
  bool cancelado() const;
  // Raises ECancelado once cancelled.
  void verificar() const;
  // Sleeps up to `ms`, or until cancelled; false when cancelled.
  bool dormir(int ms) const;

  // Runs `acordar` when the operation is cancelled (at once when it already is), for a wait that
  // cannot watch the flag itself, such as libcurl's poll. Undone when the object goes.
  class TDespertador {
   public:
    TDespertador(const TCancelamento* cancelamento, std::function<void()> acordar);
    ~TDespertador();
    TDespertador(const TDespertador&) = delete;
    TDespertador& operator=(const TDespertador&) = delete;

   private:
    const TCancelamento* FCancelamento;
    std::list<std::function<void()>>::iterator FPosicao;
  };

 private:
  mutable std::mutex FTrava;
  mutable std::condition_variable FSinal;
  mutable std::list<std::function<void()>> FDespertadores;
  // Read without the lock on every libcurl callback; written only under it.
  std::atomic<bool> FCancelado = false;
};
