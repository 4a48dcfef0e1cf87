// The address list the user types in the e-mail dialog.
#include <cstdint>
#include <cstdlib>

#include "share/lista_enderecos.h"
#include "support/excecoes.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const QString lista =
      QString::fromUtf8(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));
  try {
    // Every address taken from the list must be fit for the SMTP envelope.
    for (const QString& endereco : enderecosDaLista(lista))
      if (!enderecoValido(endereco)) std::abort();
  } catch (const Exception&) {
    // A list without a valid address is refused with a message.
  }
  return 0;
}
