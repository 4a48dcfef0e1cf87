// The shortener service's reply body.
#include <cstdint>
#include <cstdlib>

#include "share/encurtador.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const QString corpo =
      QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
  // Run only to exercise the reader; its result is not checked.
  ItensResposta(corpo);
  // A link taken from any reply body must stay within 100 characters.
  if (LinkDaResposta(corpo).size() > 100) std::abort();
  return 0;
}
