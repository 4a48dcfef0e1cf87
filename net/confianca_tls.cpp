/*
 * Loads an optional PEM file of extra authorities into owned X509 objects, then hooks a libcurl
 * handle so that each TLS handshake runs verificar through the SSL context callback. verificar
 * records the server's leaf certificate as DER, adds the extra authorities to the store libcurl
 * prepared, and runs OpenSSL's chain check on it. The two free functions turn such a DER
 * certificate into a public-key pin string or a fingerprint to show.
 */
#include "net/confianca_tls.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QCryptographicHash>
#include <QFile>

#include "net/erro_rede.h"

namespace {

// The first i2d_X509 call, with a null output, only measures; the second writes into the buffer. A
// certificate that cannot be encoded gives an empty array.
QByteArray derDe(X509* certificado) {
  const int tamanho = i2d_X509(certificado, nullptr);
  if (tamanho <= 0) return {};
  QByteArray der(tamanho, Qt::Uninitialized);
  auto* destino = reinterpret_cast<unsigned char*>(der.data());
  i2d_X509(certificado, &destino);
  return der;
}

QByteArray chavePublicaDer(const QByteArray& certificado) {
  const auto* origem = reinterpret_cast<const unsigned char*>(certificado.constData());
  // Parses the DER back into an X509 only to reach its SubjectPublicKeyInfo; bytes that do not
  // parse, or a missing key, give an empty array.
  std::unique_ptr<X509, decltype(&X509_free)> x509(d2i_X509(nullptr, &origem, certificado.size()),
                                                   X509_free);
  X509_PUBKEY* chave = x509 ? X509_get_X509_PUBKEY(x509.get()) : nullptr;
  const int tamanho = chave ? i2d_X509_PUBKEY(chave, nullptr) : 0;
  if (tamanho <= 0) return {};
  QByteArray der(tamanho, Qt::Uninitialized);
  auto* destino = reinterpret_cast<unsigned char*>(der.data());
  i2d_X509_PUBKEY(chave, &destino);
  return der;
}

QByteArray sha256(const QByteArray& dados) {
  return QCryptographicHash::hash(dados, QCryptographicHash::Sha256);
}

}  // namespace

void TConfiancaTLS::TLiberarX509::operator()(X509* certificado) const {
  X509_free(certificado);
}

TConfiancaTLS::TConfiancaTLS(const QString& arquivoCA) {
  if (arquivoCA.isEmpty()) return;
  QFile arquivo(arquivoCA);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw ERede(QStringLiteral("Não foi possível ler o certificado da autoridade %1: %2")
                    .arg(arquivoCA, arquivo.errorString()));
  const QByteArray pem = arquivo.readAll();
  std::unique_ptr<BIO, decltype(&BIO_free)> entrada(
      BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), BIO_free);
  // PEM_read_bio_X509 returns null at the end of the input or at a block it cannot read, which
  // ends the loop; each certificate read is owned by FAutoridades and freed through TLiberarX509.
  while (X509* certificado = PEM_read_bio_X509(entrada.get(), nullptr, nullptr, nullptr))
    FAutoridades.emplace_back(certificado);
  if (FAutoridades.empty())
    throw ERede(
        QStringLiteral("O arquivo %1 não contém certificado de autoridade (PEM).").arg(arquivoCA));
}

void TConfiancaTLS::aplicar(CURL* curl) {
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
#ifdef _WIN32
  // The Windows libcurl carries no CA file: OpenSSL gets the system's own store.
  curl_easy_setopt(curl, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepararContexto);
  // The handle keeps this pointer, so the object must stay at the same address for as long as the
  // handle makes transfers.
  curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, this);
}

CURLcode TConfiancaTLS::prepararContexto(CURL*, void* contexto, void* confianca) {
  SSL_CTX_set_cert_verify_callback(static_cast<SSL_CTX*>(contexto), verificar, confianca);
  return CURLE_OK;
}

// Runs in every handshake, in place of OpenSSL's own chain check, whether the chain or a pinned
// key decides. The extra authorities join the store here, after libcurl has set it up.
int TConfiancaTLS::verificar(X509_STORE_CTX* contexto, void* dados) {
  auto* confianca = static_cast<TConfiancaTLS*>(dados);
  // Overwritten on every handshake, so after several servers it holds only the latest one's
  // certificate.
  confianca->FCertificado = derDe(X509_STORE_CTX_get0_cert(contexto));
  X509_STORE* autoridades = X509_STORE_CTX_get0_store(contexto);
  for (const auto& certificado : confianca->FAutoridades)
    X509_STORE_add_cert(autoridades, certificado.get());
  // The result is OpenSSL's own verdict: 1 accepts the chain and 0 refuses the handshake.
  return X509_verify_cert(contexto);
}

QString chavePublicaDoCertificado(const QByteArray& der) {
  return QStringLiteral("sha256//") + QString::fromLatin1(sha256(chavePublicaDer(der)).toBase64());
}

QString impressaoDigitalDoCertificado(const QByteArray& der) {
  // SHA-256 gives 32 bytes, so the text is 64 hex digits with 31 colons between the pairs, 95
  // characters in all.
  return QString::fromLatin1(sha256(der).toHex(':').toUpper());
}
