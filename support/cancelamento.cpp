#include "support/cancelamento.h"

#include <chrono>

ECancelado::ECancelado() : Exception(QStringLiteral("Operação cancelada pelo usuário.")) {}

// The wakers run under the lock, so none runs after its owner undid it (and, say, freed the
// libcurl handle it wakes).
void TCancelamento::cancelar() {
  const std::lock_guard trava(FTrava);
  if (FCancelado) return;
  FCancelado = true;
  FSinal.notify_all();
  for (const auto& acordar : FDespertadores) acordar();
}

bool TCancelamento::cancelado() const {
  const std::lock_guard trava(FTrava);
  return FCancelado;
}

void TCancelamento::verificar() const {
  if (cancelado()) throw ECancelado();
}

bool TCancelamento::dormir(int ms) const {
  std::unique_lock trava(FTrava);
  return !FSinal.wait_for(trava, std::chrono::milliseconds(ms), [this] { return FCancelado; });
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
