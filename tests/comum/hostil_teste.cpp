/*
 * Reads the hostile FTP peers' ports and log path, and returns the log's bytes.
 */
#include "comum/hostil_teste.h"

#include <QFile>

#include "comum/estado_peer.h"

THostilTeste::THostilTeste() {
  const TEstadoPeer estado("hostil", "servidores FTP hostis de teste não iniciados");
  portaMudo = estado.porta("HOSTIL_PORTA_MUDO");
  portaSemTLS = estado.porta("HOSTIL_PORTA_SEM_TLS");
  portaSemFim = estado.porta("HOSTIL_PORTA_SEM_FIM");
  registro = estado.texto("HOSTIL_REGISTRO");
  if (!portaMudo || !portaSemTLS || !portaSemFim || registro.isEmpty()) estado.incompleto();
}

QByteArray THostilTeste::recebido() const {
  QFile arquivo(registro);
  // A log that cannot be opened, for instance not yet written, reads as empty.
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}
