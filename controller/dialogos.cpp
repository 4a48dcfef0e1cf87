/*
 * Gives the program's caption, and turns pipe-separated description/pattern pairs into the file
 * dialog's form, dropping an unpaired trailing part.
 */
#include "controller/dialogos.h"

QString TituloAplicacao() {
  return QStringLiteral("Utilitário FTP Tamaskel");
}

QString FiltroDialogo(const QString& filtro) {
  const QStringList partes = filtro.split(u'|');
  QStringList entradas;
  for (qsizetype i = 0; i + 1 < partes.size(); i += 2)
    entradas << QStringLiteral("%1 (%2)").arg(partes[i], partes[i + 1]);
  return entradas.join(QStringLiteral(";;"));
}
