#pragma once

#include <QString>

#include "identity/dados_cliente.h"

// The client the window works for, as the share message tells support staff about it.
struct TSessaoCliente {
  TDadosCliente cliente;
  QString pasta;  // the client folder; empty until the identity is read
  bool baseCorrompida = false;
  QString endereco;  // the host of the storage in use (filled for the share message); empty for a
                     // cloud drive
};
