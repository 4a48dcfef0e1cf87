#pragma once

#include <QtGlobal>
#include <optional>

// The waits between attempts after failures a later attempt may not meet: the first wait, then
// three times the one before, while they fit in the limit; the last one takes what is left.
class TPlanoTentativas {
 public:
  TPlanoTentativas(int primeiraEsperaS, int limiteS);

  // The wait before the next attempt, in milliseconds; none once the limit is spent.
  std::optional<qint64> proximaEspera();
  // Attempts begun so far: the first, and one after each wait handed out.
  int tentativas() const { return FTentativas; }

 private:
  qint64 FEsperaMs;
  qint64 FRestanteMs;
  int FTentativas = 1;
};
