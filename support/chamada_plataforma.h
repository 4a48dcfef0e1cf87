#pragma once

#include <QString>
#include <string>

#include "support/excecoes.h"
#include "support/plataforma/erros.h"

// The platform layer speaks UTF-8.
inline std::string Utf8(const QString& texto) {
  return texto.toStdString();
}

// Runs a call into the platform layer, its failures raised as the library's exception.
template <typename Chamada>
auto NaPlataforma(Chamada chamada) -> decltype(chamada()) {
  try {
    return chamada();
  } catch (const EPlataforma& erro) {
    throw TZEVException(QString::fromUtf8(erro.what()));
  }
}
