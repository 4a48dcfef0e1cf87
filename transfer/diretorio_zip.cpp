/*
 * Lists the entry names of a zip archive by giving libzip a read-only source built on a QFile
 * instead of a path. listarDiretorioZip makes a TFonteArquivo on its stack, wraps its static
 * chamada as a libzip source function, opens the archive read-only from it and reads each entry's
 * name in index order. libzip drives the source through commands (open, seek, tell, read, stat).
 * TFonteArquivo answers from a 64 KiB block that it refills only when the position leaves it.
 * Failures while opening the file, creating the source or archive, or reading a name go to
 * falharArquivoCompactado with libzip's message.
 */
#include "transfer/diretorio_zip.h"

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <cstring>
#include <memory>

#include "transfer/descompactador.h"

namespace {

// A read-only libzip source over a QFile, so that names reach the file as Qt spells them on
// every platform. libzip reads the directory one small field at a time, and every QFile call
// asks the system about the file: reads are served from a block of our own.
class TFonteArquivo {
 public:
  // The file is opened unbuffered because reads go through FBloco. Its size is taken once here and
  // then bounds STAT, SEEK and every read.
  explicit TFonteArquivo(const QString& caminho) : FArquivo(caminho) {
    zip_error_init(&FErro);
    if (!FArquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
      falharArquivoCompactado(caminho, FArquivo.errorString());
    FTamanho = FArquivo.size();
  }
  ~TFonteArquivo() { zip_error_fini(&FErro); }
  TFonteArquivo(const TFonteArquivo&) = delete;
  TFonteArquivo& operator=(const TFonteArquivo&) = delete;

  // The function libzip calls for every command; dados is the object given to
  // zip_source_function_create, so that object must outlive the source and any archive opened on
  // it.
  static zip_int64_t chamada(void* dados, void* bloco, zip_uint64_t tamanho,
                             zip_source_cmd_t comando) {
    return static_cast<TFonteArquivo*>(dados)->atender(bloco, tamanho, comando);
  }

 private:
  static constexpr qint64 TamanhoBloco = 65536;

  zip_int64_t atender(void* bloco, zip_uint64_t tamanho, zip_source_cmd_t comando) {
    switch (comando) {
      // OPEN only rewinds, since the file stays open from construction to destruction; CLOSE and
      // FREE have nothing to release because the object lives on the caller's stack.
      case ZIP_SOURCE_OPEN:
        FPosicao = 0;
        return 0;
      case ZIP_SOURCE_READ:
        return ler(static_cast<char*>(bloco), static_cast<qint64>(tamanho));
      case ZIP_SOURCE_CLOSE:
      case ZIP_SOURCE_FREE:
        return 0;
      // Only the size is marked valid; libzip uses it with SEEK to reach the central directory at
      // the end of the file.
      case ZIP_SOURCE_STAT: {
        auto* estado = static_cast<zip_stat_t*>(bloco);
        zip_stat_init(estado);
        estado->size = static_cast<zip_uint64_t>(FTamanho);
        estado->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
      }
      case ZIP_SOURCE_ERROR:
        return zip_error_to_data(&FErro, bloco, tamanho);
      // zip_source_seek_compute_offset reads the seek arguments in bloco and resolves them against
      // FPosicao and FTamanho; an out-of-range target returns -1 with FErro set. Only the position
      // moves, and ler decides later whether the block still covers it.
      case ZIP_SOURCE_SEEK: {
        const zip_int64_t destino = zip_source_seek_compute_offset(
            static_cast<zip_uint64_t>(FPosicao), static_cast<zip_uint64_t>(FTamanho), bloco,
            tamanho, &FErro);
        if (destino < 0) return -1;
        FPosicao = destino;
        return 0;
      }
      case ZIP_SOURCE_TELL:
        return FPosicao;
      // libzip relies only on the commands announced here, so this list must match the cases
      // handled above.
      case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(
            ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
            ZIP_SOURCE_FREE, ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
      default:
        // Writing and any other command are refused with ZIP_ER_OPNOTSUPP, which keeps the source
        // read-only.
        return falhar(ZIP_ER_OPNOTSUPP);
    }
  }

  // Up to tamanho bytes from FPosicao on; fewer only at the end of the file.
  zip_int64_t ler(char* destino, qint64 tamanho) {
    qint64 copiados = 0;
    // Each pass copies what the block holds from FPosicao on, reloading it when the position falls
    // outside. Example: a 22-byte read at 70000 while the block covers 0..65535 reloads from 70000
    // and copies 22 bytes. At the end of the file the loop returns fewer bytes, or 0.
    while (copiados < tamanho && FPosicao < FTamanho) {
      if (!noBloco(FPosicao) && !carregarBloco()) return falhar(ZIP_ER_READ);
      const qint64 inicio = FPosicao - FInicioBloco;
      // The piece is bounded by both the bytes still wanted and the rest of the block, so a
      // request that straddles the block's end takes a second pass with a reload.
      const qint64 parte = qMin(tamanho - copiados, FBloco.size() - inicio);
      std::memcpy(destino + copiados, FBloco.constData() + inicio, static_cast<size_t>(parte));
      copiados += parte;
      FPosicao += parte;
    }
    return copiados;
  }

  bool noBloco(qint64 posicao) const {
    return posicao >= FInicioBloco && posicao < FInicioBloco + FBloco.size();
  }

  // The block starts at the current position, not at a multiple of its size, so the wanted byte is
  // always its first. A short read near the end leaves a shorter block. A failed seek or read
  // leaves it empty, so noBloco is false everywhere.
  bool carregarBloco() {
    FInicioBloco = FPosicao;
    FBloco.resize(TamanhoBloco);
    const qint64 lidos = FArquivo.seek(FPosicao) ? FArquivo.read(FBloco.data(), TamanhoBloco) : -1;
    FBloco.resize(qMax<qint64>(lidos, 0));
    return lidos > 0;
  }

  // Records the libzip error code for a later ZIP_SOURCE_ERROR and returns the -1 libzip expects
  // on failure.
  zip_int64_t falhar(int codigo) {
    zip_error_set(&FErro, codigo, 0);
    return -1;
  }

  QFile FArquivo;
  qint64 FTamanho = 0;
  qint64 FPosicao = 0;
  qint64 FInicioBloco = 0;
  QByteArray FBloco;  // the file's bytes from FInicioBloco on
  zip_error_t FErro;
};

// zip_discard closes the archive without writing anything back and frees the source it owns.
struct TDescartarZip {
  void operator()(zip_t* zip) const { zip_discard(zip); }
};

QString mensagemDe(zip_error_t& erro) {
  return QString::fromLocal8Bit(zip_error_strerror(&erro));
}

}  // namespace

QStringList listarDiretorioZip(const QString& caminho) {
  TFonteArquivo fonte(caminho);
  zip_error_t erro;
  zip_error_init(&erro);
  // Frees erro however the function is left.
  const std::unique_ptr<zip_error_t, void (*)(zip_error_t*)> liberarErro(&erro, zip_error_fini);
  // The source points at fonte, which is declared before zip so that it is destroyed after the
  // archive.
  zip_source_t* origem = zip_source_function_create(TFonteArquivo::chamada, &fonte, &erro);
  if (!origem) falharArquivoCompactado(caminho, mensagemDe(erro));
  // Once opened, the archive owns the source; before that it is ours to free.
  const std::unique_ptr<zip_t, TDescartarZip> zip(zip_open_from_source(origem, ZIP_RDONLY, &erro));
  if (!zip) {
    zip_source_free(origem);
    falharArquivoCompactado(caminho, mensagemDe(erro));
  }
  const zip_int64_t total = zip_get_num_entries(zip.get(), 0);
  QStringList nomes;
  nomes.reserve(total);
  for (zip_int64_t i = 0; i < total; ++i) {
    // ZIP_FL_ENC_GUESS makes libzip guess the stored name encoding and return UTF-8, hence
    // fromUtf8 below.
    const char* nome = zip_get_name(zip.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    // An unreadable name ends the whole listing with the archive's own error message rather than
    // skipping that entry.
    if (!nome) falharArquivoCompactado(caminho, mensagemDe(*zip_get_error(zip.get())));
    nomes << QString::fromUtf8(nome);
  }
  return nomes;
}
