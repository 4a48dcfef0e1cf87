/*
 * One flag, guarded by a mutex, that cancelar sets once and that waits and wakers watch. dormir
 * sleeps on the condition variable. Each TDespertador puts its callback into a list that cancelar
 * runs and that its destructor takes it out of.
 */
#include "support/cancelamento.h"

#include <chrono>

ECancelado::ECancelado() : Exception(QStringLiteral("Operação cancelada pelo usuário.")) {}

// The wakers run under the lock, so none runs after its owner undid it (and, say, freed the
// libcurl handle it wakes).
void TCancelamento::cancelar() {
  const std::lock_guard trava(FTrava);
  // A second cancelar returns here, so the wakers run only once.
  if (FCancelado.load(std::memory_order_relaxed)) return;
  FCancelado.store(true, std::memory_order_release);
  FSinal.notify_all();
  // The mutex is held here: a waker must not call cancelar or dormir, or make or undo a
  // TDespertador, on this same object.
  for (const auto& acordar : FDespertadores) acordar();
}

bool TCancelamento::cancelado() const {
  return FCancelado.load(std::memory_order_acquire);
}

void TCancelamento::verificar() const {
  if (cancelado()) throw ECancelado();
}

bool TCancelamento::dormir(int ms) const {
  std::unique_lock trava(FTrava);
  return !FSinal.wait_for(trava, std::chrono::milliseconds(ms),
                          [this] { return FCancelado.load(std::memory_order_relaxed); });
}

TCancelamento::TDespertador::TDespertador(const TCancelamento* cancelamento,
                                          std::function<void()> acordar)
    : FCancelamento(cancelamento) {
  if (!FCancelamento) return;
  const std::lock_guard trava(FCancelamento->FTrava);
  FPosicao =
      FCancelamento->FDespertadores.insert(FCancelamento->FDespertadores.end(), std::move(acordar));
  if (FCancelamento->FCancelado) (*FPosicao)();
}

TCancelamento::TDespertador::~TDespertador() {
  if (!FCancelamento) return;
  const std::lock_guard trava(FCancelamento->FTrava);
  FCancelamento->FDespertadores.erase(FPosicao);
}
