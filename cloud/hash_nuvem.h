#pragma once

#include <QByteArrayView>
#include <QIODevice>
#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TCancelamento;

// The content hashes the drives report of a file.
enum class TTipoHash {
  Sha256,    // Google Drive's sha256Checksum, OneDrive's sha256Hash
  Md5,       // Google Drive's md5Checksum
  Dropbox,   // Dropbox's content_hash: SHA-256 of the SHA-256 of each 4 MiB block
  QuickXor,  // OneDrive's quickXorHash
};

// A drive's hash as TItemRemoto::hash keeps it: "kind:value", the value as the drive writes it
// (hexadecimal in lower case; base64 for QuickXor). Empty when `valor` is.
QString TextoHash(TTipoHash tipo, const QString& valor);

struct THashRemoto {
  TTipoHash tipo;
  QString valor;
};
// What TextoHash made; none for anything else (no hash given).
std::optional<THashRemoto> LerHash(const QString& texto);
// How a message names the kind ("SHA-256", "content_hash do Dropbox").
QString NomeHash(TTipoHash tipo);

// One hash over bytes given in any number of pieces, in the drive's own form.
class TCalculoHash {
 public:
  explicit TCalculoHash(TTipoHash tipo);
  ~TCalculoHash();
  TCalculoHash(const TCalculoHash&) = delete;
  TCalculoHash& operator=(const TCalculoHash&) = delete;

  TTipoHash tipo() const { return FTipo; }
  void acrescentar(QByteArrayView bloco);
  // Of the bytes given so far; more may follow.
  QString valor() const;

  class TAlgoritmo;

 private:
  TTipoHash FTipo;
  std::unique_ptr<TAlgoritmo> FAlgoritmo;
};

// The hash of a local file, read a block at a time (a backup may be gigabytes). Raises ENuvem
// when it cannot be read, ECancelado once cancelled.
QString HashDoArquivo(TTipoHash tipo, const QString& caminho, const TCancelamento& cancelamento);

// The bytes of an upload, read through: each byte is hashed the first time it passes, so a part
// sent again (a dropped connection, a rewind) does not count twice. Seeks and reads go to the
// bytes underneath, which it owns.
class TLeituraComHash : public QIODevice {
 public:
  TLeituraComHash(std::unique_ptr<QIODevice> dados, const QList<TTipoHash>& tipos);
  ~TLeituraComHash() override;

  bool open(OpenMode modo) override;
  void close() override;
  bool isSequential() const override { return false; }
  qint64 size() const override { return FDados->size(); }
  bool seek(qint64 posicao) override;

  // The hash of the first `total` bytes, of that kind (one of those given); bytes no read has
  // passed yet (a part the service said it already held) are read now. Empty for a kind not
  // given, or when the bytes end early.
  QString hash(TTipoHash tipo, qint64 total);

 protected:
  qint64 readData(char* dados, qint64 maximo) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<QIODevice> FDados;
  std::vector<std::unique_ptr<TCalculoHash>> FCalculos;
  qint64 FPosicao = 0;
  qint64 FResumidos = 0;  // the bytes [0, FResumidos) are in the hashes
};
