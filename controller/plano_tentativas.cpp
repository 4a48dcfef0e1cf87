/*
 * Each wait is taken from the remaining budget and the next one tripled: first 10 s, limit 60 s
 * gives 10, 30, 20 s, then none.
 */
#include "controller/plano_tentativas.h"

#include <algorithm>

namespace {

constexpr qint64 Fator = 3;

}  // namespace

// Under 1 s becomes 1 s; a negative limit becomes 0, so no wait at all.
TPlanoTentativas::TPlanoTentativas(int primeiraEsperaS, int limiteS)
    : FEsperaMs(qint64{std::max(primeiraEsperaS, 1)} * 1000),
      FRestanteMs(qint64{std::max(limiteS, 0)} * 1000) {}

std::optional<qint64> TPlanoTentativas::proximaEspera() {
  if (FRestanteMs <= 0) return std::nullopt;
  const qint64 espera = std::min(FEsperaMs, FRestanteMs);
  FRestanteMs -= espera;
  FEsperaMs *= Fator;
  ++FTentativas;
  return espera;
}
