#pragma once

#include <functional>

#include "settings/configuracao.h"
#include "settings/instalacao.h"
#include "transfer/armazenamento_ftp.h"

class IDialogos;

// Which server a connect is for: the maker's or the user's own.
enum class TOrigemFTP { Fabricante, Externo };

// Logs an FTP storage in as the "Conectar" menu asks: the start folder entered, the maker's
// alternate host tried when the first attempt fails, and the user's word asked on a certificate
// no authority signs. The maker's servers are reached only over TLS and only with the maker's
// account; the user's name and password go only to the server the user configured. Its progress
// goes to the status log through `verbose`. With `destinoExplicito` (the command line, the nightly
// run) the user's own server that fails is a failure: the files of a user who chose that server
// never go to the maker's instead.
class TConectorFTP {
 public:
  TConectorFTP(TInstalacao instalacao, IDialogos& dialogos,
               std::function<void(const QString&)> verbose, bool destinoExplicito = false);

  // The maker's primary server as the deployment file names it ("[ftps://]host[:port]"); a
  // missing key raises EUserException.
  static TDadosFTP DadosFabricante(const TImplantacao& implantacao);
  // That server's host alone, as links name it before any session; empty without one.
  static QString HostFabricante(const TImplantacao& implantacao);

  // Two attempts; the error of the second one is raised. A cancel ends it at once.
  void ConectarFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados, TOrigemFTP origem);

 private:
  void AbrirConexaoFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados, TOrigemFTP origem);
  void ConectarAlternativo(TArmazenamentoFTP& ftp);
  void ConectarConfiando(TArmazenamentoFTP& ftp, const TConfiguracaoSessaoFTP& sessao,
                         const QString& endereco, TOrigemFTP origem);
  TConfiguracaoSessaoFTP SessaoFTP(const TDadosFTP& dados, TOrigemFTP origem) const;

  TInstalacao FInstalacao;
  IDialogos& FDialogos;
  std::function<void(const QString&)> Verbose;
  bool FDestinoExplicito;
  // The user refused the server's certificate: the retries of this connect do not ask again.
  bool FCertificadoRecusado = false;
};
