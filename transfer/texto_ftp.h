#pragma once

#include <QByteArrayView>
#include <QString>

#include "support/texto1252.h"

// Names and reply texts from an FTP server: UTF-8 when valid, otherwise Windows-1252 (what older
// Windows servers send).
inline QString decodificarTextoFTP(QByteArrayView bytes) {
  return ehUtf8Valido(bytes) ? QString::fromUtf8(bytes) : decodificarWindows1252(bytes);
}
