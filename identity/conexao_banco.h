#pragma once

#include <QSqlDatabase>
#include <QString>
#include <cstdint>

#include "support/plataforma/cabecalho_pe.h"
#include "support/plataforma/windows_apenas.h"

// A database connection of its own that exists only while this object lives: closed and
// released on every path out of the operation that made it. On Windows, before the first
// connection of Qt's Firebird driver (QIBASE), which imports the Firebird client (fbclient.dll)
// by name, the client is loaded once from where it is (plataforma::carregarDll: the program's
// folder, Firebird's default instance, the system's path), so that the driver finds it loaded.
class TConexaoBanco {
 public:
  explicit TConexaoBanco(const QString& driver);
  ~TConexaoBanco();
  TConexaoBanco(const TConexaoBanco&) = delete;
  TConexaoBanco& operator=(const TConexaoBanco&) = delete;

  QSqlDatabase& banco() { return FBanco; }

 private:
  QString FNome;
  QSqlDatabase FBanco;
};

// Why the connection did not open, in words for the status log. Without the Firebird client Qt
// says only "Driver not loaded": the client's own failure is told instead.
QString ErroAoAbrir(const QSqlDatabase& banco);

// How a Firebird client that did not load is told, for a program built for `maquinaPrograma`:
// missing, of the other bitness (with its folder), or the system's reason.
QString FalhaClienteFirebird(const plataforma::TFalhaDll& falha,
                             std::uint16_t maquinaPrograma = plataforma::MaquinaPrograma);
