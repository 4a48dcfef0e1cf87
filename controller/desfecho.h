#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <optional>

// How a use case ended: its result when it went well, else its failure (ECancelado when it was
// cancelled).
template <class R>
struct TDesfecho {
  std::optional<R> resultado;
  std::exception_ptr falha;
};

// Called once, on the controller's thread, after the controller took in what the use case changed.
template <class R>
using TRetorno = std::function<void(const TDesfecho<R>&)>;

// The result of a use case that has nothing to tell but its end.
struct TFeito {};

// What to do with a file of the same name already at the target.
enum class TSubstituicao { Perguntar, Substituir, Manter };

// An upload: the file, and whether a file not compressed already goes as a zip of its own, made
// on the way (NomeCompactado).
struct TPedidoEnvio {
  QString caminho;
  bool compactar = false;
  TSubstituicao substituicao = TSubstituicao::Perguntar;
};

struct TResultadoEnvio {
  enum class TComo {
    Enviado,
    JaNoDestino,         // the same file was there already: nothing moved
    Mantido,             // a file of its name was there and stays: nothing moved
    ComoBaseCorrompida,  // under a name of its own, the client being unknown
  };
  TComo como = TComo::Enviado;
  QString nome;  // its name in the client folder
};

// A download: the file's name as listed (or as support staff gave it) and where it goes.
struct TPedidoDownload {
  QString nome;
  QString local;
  TSubstituicao substituicao = TSubstituicao::Perguntar;
};

struct TResultadoDownload {
  bool baixado = true;  // false: the local file was there and stays
};
