// A folder listing from the server, read both as MLSD and as LIST.
#include <QDateTime>
#include <cstdint>
#include <cstdlib>

#include "transfer/listagem.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const QByteArrayView listagem(dados, static_cast<qsizetype>(tamanho));
  const QDateTime agora(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
  for (const QList<TEntradaFTP>& entradas :
       {interpretarMLSD(listagem), interpretarLIST(listagem, agora)})
    for (const TEntradaFTP& entrada : entradas)
      // The folder itself and its parent must never reach the list.
      if (entrada.nome.isEmpty() || entrada.nome == u"." || entrada.nome == u"..") std::abort();
  return 0;
}
