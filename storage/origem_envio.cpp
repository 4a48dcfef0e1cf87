/*
 * Serves an upload straight from a local file: size and version come from the file's metadata, and
 * the bytes from an unopened QFile.
 */
#include "storage/origem_envio.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

qint64 TOrigemArquivo::tamanho() {
  return QFileInfo(FArquivo).size();
}

// The modification time, in milliseconds and base 36.
QString TOrigemArquivo::versao() const {
  return QString::number(QFileInfo(FArquivo).lastModified().toMSecsSinceEpoch(), 36);
}

std::unique_ptr<QIODevice> TOrigemArquivo::dados() {
  return std::make_unique<QFile>(FArquivo);
}
