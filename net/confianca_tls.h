#pragma once

#include <curl/curl.h>
#include <openssl/ossl_typ.h>

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The TLS trust of one session: the system's authorities, which libcurl loads, plus the
// certificates of an optional extra CA file. Keeps the certificate each server presents, so a
// refused one can be shown to the user.
class TConfiancaTLS {
 public:
  // Raises ERede when the file holds no certificate; an empty name adds nothing.
  explicit TConfiancaTLS(const QString& arquivoCA);

  // Makes the handle verify its peers against this trust, with TLS 1.2 or newer. The object
  // must outlive the handle's transfers.
  void aplicar(CURL* curl);

  // DER of the certificate the server presented last; empty before any handshake.
  const QByteArray& certificadoServidor() const { return FCertificado; }

 private:
  struct TLiberarX509 {
    void operator()(X509* certificado) const;
  };
  static CURLcode prepararContexto(CURL* curl, void* contexto, void* confianca);
  static int verificar(X509_STORE_CTX* contexto, void* confianca);

  std::vector<std::unique_ptr<X509, TLiberarX509>> FAutoridades;
  QByteArray FCertificado;
};

// "sha256//<base64 of the SHA-256 of the SubjectPublicKeyInfo>", as CURLOPT_PINNEDPUBLICKEY takes.
QString chavePublicaDoCertificado(const QByteArray& der);
// SHA-256 of the certificate as colon-separated hex pairs ("AB:CD:...").
QString impressaoDigitalDoCertificado(const QByteArray& der);
