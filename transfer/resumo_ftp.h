#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

struct evp_md_ctx_st;

// A hash command a server announces in FEAT: HASH (chosen with OPTS HASH) or one of XSHA256,
// XSHA1, XMD5.
struct TComandoHash {
  QCryptographicHash::Algorithm algoritmo;
  QString nome;        // "SHA-256", as the status log names it
  QByteArray selecao;  // "OPTS HASH SHA-256", sent before each use; empty for the X* commands
  QByteArray verbo;    // "HASH", "XSHA256"...
};

// The strongest hash command among the lines of a FEAT reply; none when the server offers none
// this client can compute too.
std::optional<TComandoHash> comandoHashDoFEAT(const QStringList& linhas);

// The value in the server's reply to a hash command: the first word of hexadecimal digits as long
// as the algorithm's result, in lower case; empty when there is none.
QByteArray valorHashDaResposta(const QString& texto, QCryptographicHash::Algorithm algoritmo);

// The hash of a file as its bytes go by, when the server can give the same; otherwise it does
// nothing. Streaming: the bytes sent or received are hashed once, as they pass, with OpenSSL,
// whose SHA-256 runs about three times as fast as Qt's where the processor has SHA instructions.
class TResumoLocal {
 public:
  explicit TResumoLocal(std::optional<TComandoHash> comando);
  ~TResumoLocal();
  TResumoLocal(const TResumoLocal&) = delete;
  TResumoLocal& operator=(const TResumoLocal&) = delete;

  const std::optional<TComandoHash>& comando() const { return FComando; }
  void acrescentar(QByteArrayView bloco);
  // A resumed transfer: hashes what is already in place, [0, fim) of the bytes, and leaves them
  // positioned at fim. `nome` names them in an error.
  void acrescentarInicio(QIODevice& dados, const QString& nome, qint64 fim);
  QByteArray valor() const;  // hexadecimal, lower case

 private:
  struct TLiberarContexto {
    void operator()(evp_md_ctx_st* contexto) const;
  };
  std::optional<TComandoHash> FComando;
  std::unique_ptr<evp_md_ctx_st, TLiberarContexto> FCalculo;
};
