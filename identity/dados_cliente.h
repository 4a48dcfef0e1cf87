#pragma once

#include <QString>

#include "identity/catalogo.h"
#include "support/excecoes.h"

class ITamaskelConexao;
class TLoginsBanco;

// The client record gave no city or no state.
class ECadCliVazio : public Exception {
 public:
  using Exception::Exception;
};

// Who the client is, as its own database says.
struct TDadosCliente {
  QString nomeCidadeOriginal;
  QString uf;
  TTipoEntidade tipo = Outros;
  QString siglaTipoEntidade;
  QString cidade;
};

// The identity query of a system; empty for systems that have none.
QString SQLDadosCliente(TZEVTamaskelSistema sistema);

// Reads the client's identity from the installed system's main database. Any failure raises
// an Exception carrying the database layer's own message.
TDadosCliente LerDadosCliente(ITamaskelConexao& sistema, const TLoginsBanco& logins);

// The client's folder on the server: /cidades/CIDADE-UF/ENTIDADE/SISTEMA.
QString PastaCliente(const TDadosCliente& dados, const QString& siglaSistema);
