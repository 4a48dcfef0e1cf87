#pragma once

#include <QString>

#include "storage/armazenamento_remoto.h"

// How the control connection is secured.
enum class TModoTLS {
  Opcional,   // plain FTP; explicit TLS when the server offers it
  Explicito,  // AUTH TLS after the greeting; the session fails without it
  Implicito,  // TLS from the first byte (port 990)
};

struct TConfiguracaoSessaoFTP {
  QString host;  // no scheme ("ftps://" already removed)
  int porta = 21;
  QString usuario;
  QString senha;
  bool modoPassivo = true;
  TModoTLS tls = TModoTLS::Opcional;
  QString certificadoCA;     // extra CA file (PEM) the server's certificate may chain to
  QString chavePublicaFixa;  // "sha256//<base64>": accept only this key, whatever signs it
};

// Any failure of the FTP session: the server's reply text without its code when the server
// refused, otherwise what went wrong on the way.
class EFTPErro : public EArmazenamento {
 public:
  using EArmazenamento::EArmazenamento;
};

// The server's TLS certificate does not verify against the trusted authorities. Carries the
// key's pin and its SHA-256 fingerprint, so the user can decide to trust exactly that key.
class EFTPCertificadoNaoConfiavel : public EFTPErro {
 public:
  EFTPCertificadoNaoConfiavel(QString mensagem, QString chavePublica, QString impressaoDigital)
      : EFTPErro(std::move(mensagem)),
        FChavePublica(std::move(chavePublica)),
        FImpressaoDigital(std::move(impressaoDigital)) {}
  const QString& chavePublica() const { return FChavePublica; }          // "sha256//<base64>"
  const QString& impressaoDigital() const { return FImpressaoDigital; }  // "AB:CD:..."

 private:
  QString FChavePublica;
  QString FImpressaoDigital;
};
