/*
 * Computes the checksums the drives report (SHA-256, MD5, Dropbox's content_hash and QuickXorHash)
 * and the "prefix:value" text the items carry. TCalculoHash accepts bytes in blocks of any size
 * and picks an algorithm behind a small interface. HashDoArquivo feeds it a whole file in 1 MiB
 * reads. TLeituraComHash hashes an upload while the request reads it, counting each byte once even
 * when parts are read again after a seek.
 */
#include "cloud/hash_nuvem.h"

#include <openssl/evp.h>

#include <QFile>
#include <array>

#include "cloud/erro_nuvem.h"
#include "support/cancelamento.h"

namespace {

// Size of each read: 1 MiB.
constexpr qint64 BlocoLeitura = qint64{1} << 20;

struct TNomeTipo {
  TTipoHash tipo;
  QLatin1String prefixo;
};
// TextoHash and LerHash both look types up here, so a type needs an entry to be written or read.
const TNomeTipo Prefixos[] = {{TTipoHash::Sha256, QLatin1String("sha256")},
                              {TTipoHash::Md5, QLatin1String("md5")},
                              {TTipoHash::Dropbox, QLatin1String("dropbox")},
                              {TTipoHash::QuickXor, QLatin1String("quickxor")}};

[[noreturn]] void falharHash() {
  throw ENuvem(QStringLiteral("Não foi possível calcular o hash do arquivo."));
}

// Frees the OpenSSL context on every exit, throws included.
struct TLiberarContexto {
  void operator()(EVP_MD_CTX* contexto) const { EVP_MD_CTX_free(contexto); }
};
using TContexto = std::unique_ptr<EVP_MD_CTX, TLiberarContexto>;

// OpenSSL's SHA-256 runs about three times as fast as Qt's where the processor has SHA
// instructions, which counts on a backup of gigabytes.
class TDigesto {
 public:
  explicit TDigesto(const EVP_MD* algoritmo) : FContexto(EVP_MD_CTX_new()) {
    // Any OpenSSL failure throws ENuvem instead of leaving a half-made digest.
    if (!FContexto || !EVP_DigestInit_ex(FContexto.get(), algoritmo, nullptr)) falharHash();
  }
  void acrescentar(QByteArrayView bloco) {
    if (!EVP_DigestUpdate(FContexto.get(), bloco.data(), static_cast<size_t>(bloco.size())))
      falharHash();
  }
  TDigesto copia() const {
    // EVP_MD_CTX_copy_ex duplicates the running state, so the copy can be finished while the
    // original keeps taking bytes.
    TContexto contexto(EVP_MD_CTX_new());
    if (!contexto || !EVP_MD_CTX_copy_ex(contexto.get(), FContexto.get())) falharHash();
    return TDigesto(std::move(contexto));
  }
  // Read from a copy, so more bytes can still follow.
  QByteArray valor() const {
    const TDigesto fim = copia();
    // The buffer is sized to OpenSSL's largest digest, then cut to the length it reports: 32 bytes
    // for SHA-256, 16 for MD5.
    QByteArray resultado(EVP_MAX_MD_SIZE, '\0');
    unsigned int tamanho = 0;
    if (!EVP_DigestFinal_ex(fim.FContexto.get(), reinterpret_cast<unsigned char*>(resultado.data()),
                            &tamanho))
      falharHash();
    resultado.truncate(tamanho);
    return resultado;
  }

 private:
  explicit TDigesto(TContexto contexto) : FContexto(std::move(contexto)) {}
  TContexto FContexto;
};

}  // namespace

class TCalculoHash::TAlgoritmo {
 public:
  virtual ~TAlgoritmo() = default;
  virtual void acrescentar(QByteArrayView bloco) = 0;
  virtual QString valor() const = 0;
};

namespace {

class TDigestoSimples : public TCalculoHash::TAlgoritmo {
 public:
  explicit TDigestoSimples(const EVP_MD* algoritmo) : FDigesto(algoritmo) {}
  void acrescentar(QByteArrayView bloco) override { FDigesto.acrescentar(bloco); }
  // toHex gives lowercase hex, the same form TextoHash writes.
  QString valor() const override { return QString::fromLatin1(FDigesto.valor().toHex()); }

 private:
  TDigesto FDigesto;
};

// The digest of each 4 MiB block feeds the digest of the whole, so a block is hashed once and
// never held.
class TContentHashDropbox : public TCalculoHash::TAlgoritmo {
 public:
  static constexpr qint64 Bloco = qint64{4} * 1024 * 1024;

  void acrescentar(QByteArrayView bloco) override {
    while (!bloco.isEmpty()) {
      // cabe is what still fits in the open block. With 3 MiB in it and a 2 MiB input, 1 MiB
      // closes the block and the other 1 MiB starts the next one.
      const qint64 cabe = std::min<qint64>(Bloco - FNoBloco, bloco.size());
      FBloco.acrescentar(bloco.first(cabe));
      FNoBloco += cabe;
      bloco = bloco.sliced(cabe);
      if (FNoBloco == Bloco) {
        // The finished block's digest goes into the whole, and a fresh context starts the next
        // block.
        FTodo.acrescentar(FBloco.valor());
        FBloco = TDigesto(EVP_sha256());
        FNoBloco = 0;
      }
    }
  }
  QString valor() const override {
    // With only whole blocks, or no bytes at all, the digest of the block digests is the value.
    // For empty input that is the SHA-256 of nothing.
    if (FNoBloco == 0) return QString::fromLatin1(FTodo.valor().toHex());
    // The open block ends here only for this value: the running digest must not see it.
    TDigesto todo = FTodo.copia();
    todo.acrescentar(FBloco.valor());
    return QString::fromLatin1(todo.valor().toHex());
  }

 private:
  TDigesto FTodo{EVP_sha256()};
  TDigesto FBloco{EVP_sha256()};
  qint64 FNoBloco = 0;
};

// Microsoft's QuickXorHash: byte n is XORed into a 160-bit ring at bit (11 n mod 160), and the
// length, little-endian, into the last 64 bits. Bytes 160 apart land on the same bits, so they
// are first XORed together by their position mod 160 and placed on the ring once, at the end.
class TQuickXor : public TCalculoHash::TAlgoritmo {
 public:
  static constexpr int Largura = 160;  // bits of the ring, and positions that repeat
  static constexpr int Deslocamento = 11;

  void acrescentar(QByteArrayView bloco) override {
    // The position carries over from earlier calls, so splitting the input into blocks does not
    // change the result.
    auto posicao = static_cast<int>(FTamanho % Largura);
    for (const char byte : bloco) {
      FPorPosicao[posicao] ^= static_cast<quint8>(byte);
      if (++posicao == Largura) posicao = 0;
    }
    FTamanho += static_cast<quint64>(bloco.size());
  }
  QString valor() const override {
    std::array<quint8, Largura / 8> anel{};
    for (int posicao = 0; posicao < Largura; ++posicao) {
      // Position p lands at bit 11·p mod 160. For example, position 15 goes to bit 165 mod 160 =
      // 5, which is ring byte 0, bit 5.
      const int bit = posicao * Deslocamento % Largura;
      const unsigned valor = FPorPosicao[posicao];
      const int indice = bit / 8;
      const int dentro = bit % 8;
      // A byte placed at bit 5 of a ring byte keeps its low 3 bits there and spills its top 5 bits
      // into the next ring byte. The spill wraps from byte 19 to byte 0.
      anel[indice] ^= static_cast<quint8>(valor << dentro);
      if (dentro > 0)
        anel[(indice + 1) % anel.size()] ^= static_cast<quint8>(valor >> (8 - dentro));
    }
    // The 64-bit length is XORed into the last 8 of the 20 ring bytes, lowest byte first.
    for (int i = 0; i < 8; ++i)
      anel[anel.size() - 8 + i] ^= static_cast<quint8>(FTamanho >> (8 * i));
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(anel.data()), anel.size()).toBase64());
  }

 private:
  std::array<quint8, Largura> FPorPosicao{};
  quint64 FTamanho = 0;
};

std::unique_ptr<TCalculoHash::TAlgoritmo> algoritmoDe(TTipoHash tipo) {
  // QuickXor falls out of the switch, and any value outside the enumeration also gets QuickXor.
  switch (tipo) {
    case TTipoHash::Sha256:
      return std::make_unique<TDigestoSimples>(EVP_sha256());
    case TTipoHash::Md5:
      return std::make_unique<TDigestoSimples>(EVP_md5());
    case TTipoHash::Dropbox:
      return std::make_unique<TContentHashDropbox>();
    case TTipoHash::QuickXor:
      break;
  }
  return std::make_unique<TQuickXor>();
}

}  // namespace

QString TextoHash(TTipoHash tipo, const QString& valor) {
  // Hex digests are lowercased, so values from a service and from here compare as equal text.
  // QuickXor is base64, where case matters, so it is kept. For example, (Md5, "AB12") gives
  // "md5:ab12". An empty value or an unlisted type gives an empty string.
  if (valor.isEmpty()) return {};
  for (const TNomeTipo& nome : Prefixos)
    if (nome.tipo == tipo)
      return nome.prefixo + u':' + (tipo == TTipoHash::QuickXor ? valor : valor.toLower());
  return {};
}

std::optional<THashRemoto> LerHash(const QString& texto) {
  const qsizetype separador = texto.indexOf(u':');
  // Splits at the first colon. "sha256:" gives nullopt, as do a missing colon or an unknown
  // prefix, while "md5:ab:c" gives Md5 with "ab:c".
  if (separador < 0 || separador + 1 == texto.size()) return std::nullopt;
  for (const TNomeTipo& nome : Prefixos)
    if (QStringView(texto).first(separador) == nome.prefixo)
      return THashRemoto{nome.tipo, texto.mid(separador + 1)};
  return std::nullopt;
}

QString NomeHash(TTipoHash tipo) {
  // As in algoritmoDe, QuickXor and any unlisted value get "QuickXorHash".
  switch (tipo) {
    case TTipoHash::Sha256:
      return QStringLiteral("SHA-256");
    case TTipoHash::Md5:
      return QStringLiteral("MD5");
    case TTipoHash::Dropbox:
      return QStringLiteral("content_hash");
    case TTipoHash::QuickXor:
      break;
  }
  return QStringLiteral("QuickXorHash");
}

TCalculoHash::TCalculoHash(TTipoHash tipo) : FTipo(tipo), FAlgoritmo(algoritmoDe(tipo)) {}

TCalculoHash::~TCalculoHash() = default;

void TCalculoHash::acrescentar(QByteArrayView bloco) {
  FAlgoritmo->acrescentar(bloco);
}

QString TCalculoHash::valor() const {
  return FAlgoritmo->valor();
}

QString HashDoArquivo(TTipoHash tipo, const QString& caminho, const TCancelamento& cancelamento) {
  QFile arquivo(caminho);
  // An open or read error is a Local failure, since it comes from the disk and not the service.
  if (!arquivo.open(QIODevice::ReadOnly))
    throw ENuvem(
        QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, arquivo.errorString()),
        TTipoFalha::Local);
  TCalculoHash calculo(tipo);
  QByteArray bloco(BlocoLeitura, Qt::Uninitialized);
  for (;;) {
    // Cancellation is checked before each 1 MiB read, so a large file can be stopped between
    // reads.
    cancelamento.verificar();
    const qint64 lidos = arquivo.read(bloco.data(), bloco.size());
    if (lidos < 0)
      throw ENuvem(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                       .arg(caminho, arquivo.errorString()),
                   TTipoFalha::Local);
    // A read of 0 bytes is the end of the file, and the value covers every byte read.
    if (lidos == 0) return calculo.valor();
    calculo.acrescentar(QByteArrayView(bloco).first(lidos));
  }
}

// --- Reading an upload through

TLeituraComHash::TLeituraComHash(std::unique_ptr<QIODevice> dados, const QList<TTipoHash>& tipos)
    : FDados(std::move(dados)) {
  // One calculation per requested type. All of them are fed the same bytes.
  for (const TTipoHash tipo : tipos) FCalculos.push_back(std::make_unique<TCalculoHash>(tipo));
}

TLeituraComHash::~TLeituraComHash() = default;

// Unbuffered: a buffer here would read ahead of what the request takes, past a part's end.
bool TLeituraComHash::open(OpenMode modo) {
  if (!FDados->open(modo)) {
    setErrorString(FDados->errorString());
    return false;
  }
  // The position restarts at 0 on each open. FResumidos is not reset, so bytes hashed during an
  // earlier opening are not counted again.
  FPosicao = 0;
  return QIODevice::open(modo | QIODevice::Unbuffered);
}

void TLeituraComHash::close() {
  FDados->close();
  QIODevice::close();
}

bool TLeituraComHash::seek(qint64 posicao) {
  // The inner device moves first. Only when that succeeds does the tracked position follow.
  if (!FDados->seek(posicao)) {
    setErrorString(FDados->errorString());
    return false;
  }
  FPosicao = posicao;
  return QIODevice::seek(posicao);
}

qint64 TLeituraComHash::readData(char* dados, qint64 maximo) {
  const qint64 lidos = FDados->read(dados, maximo);
  if (lidos < 0) {
    setErrorString(FDados->errorString());
    return lidos;
  }
  const qint64 fim = FPosicao + lidos;
  // Only bytes past FResumidos, the count already hashed, are fed, and only when the read starts
  // at or before it, so the hashed prefix grows without gaps. For example, with FResumidos 10, a
  // read of 8 bytes at 6 feeds bytes 10 to 13 and sets it to 14. Reading 0 to 7 again feeds
  // nothing.
  if (FPosicao <= FResumidos && fim > FResumidos) {
    const QByteArrayView novos(dados + (FResumidos - FPosicao), fim - FResumidos);
    for (const auto& calculo : FCalculos) calculo->acrescentar(novos);
    FResumidos = fim;
  }
  FPosicao = fim;
  return lidos;
}

QString TLeituraComHash::hash(TTipoHash tipo, qint64 total) {
  QByteArray bloco(BlocoLeitura, Qt::Uninitialized);
  // Reads whatever the request left unread, from FResumidos up to total. Each read goes through
  // readData, which feeds the hashes and moves FResumidos on.
  while (FResumidos < total) {
    if (!seek(FResumidos)) return {};
    if (read(bloco.data(), std::min(BlocoLeitura, total - FResumidos)) <= 0) return {};
  }
  // A failed seek or read, or more bytes hashed than total, gives an empty string. So does a type
  // that was not requested.
  if (FResumidos != total) return {};
  for (const auto& calculo : FCalculos)
    if (calculo->tipo() == tipo) return calculo->valor();
  return {};
}
