#include "transfer/descompactador.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "support/excecoes.h"
#include "transfer/diretorio_zip.h"

// What sets the two readers apart.
struct TFormatoArquivo {
  int (*habilitar)(archive*);      // registers the format with a libarchive reader
  const char* mensagemSemSuporte;  // raised when libarchive cannot read the format at all
};

namespace {

const TFormatoArquivo FormatoZip{
    archive_read_support_format_zip_seekable,
    "Não é Possível utilizar essa tecnologia de descompressão. Os Arquivos DelZip179.dll e "
    "DelZip190.dll não foram encontrados."};

const TFormatoArquivo Formato7z{archive_read_support_format_7zip,
                                "Não é Possível utilizar essa tecnologia de descompressão.\r\n"
                                "O Arquivo 7za.dll não foi encontrado."};

// Listing reads headers only, in small pieces; extraction reads whole entries.
constexpr qint64 BlocoListagem = 4096;
constexpr qint64 BlocoExtracao = 65536;

struct TLiberarLeitura {
  void operator()(archive* a) const { archive_read_free(a); }
};
struct TLiberarEscrita {
  void operator()(archive* a) const { archive_write_free(a); }
};
using TArchiveLeitura = std::unique_ptr<archive, TLiberarLeitura>;
using TArchiveEscrita = std::unique_ptr<archive, TLiberarEscrita>;

void exigirSuporte(archive* a, const TFormatoArquivo& formato) {
  if (formato.habilitar(a) < ARCHIVE_WARN)
    throw TZEVException(QString::fromUtf8(formato.mensagemSemSuporte));
}

// One pass of libarchive over an archive file, read through QFile in blocks of the given size.
class TLeitura {
 public:
  TLeitura(const QString& caminho, const TFormatoArquivo& formato, qint64 tamanhoBloco)
      : FArquivo(caminho), FBloco(tamanhoBloco, '\0'), FArchive(archive_read_new()) {
    archive* a = FArchive.get();
    exigirSuporte(a, formato);
    if (!FArquivo.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) falhar(FArquivo.errorString());
    FTamanho = FArquivo.size();
    archive_read_set_callback_data(a, this);
    archive_read_set_read_callback(a, ler);
    archive_read_set_seek_callback(a, buscar);
    archive_read_set_skip_callback(a, pular);
    if (archive_read_open1(a) != ARCHIVE_OK) falharNoArchive();
  }

  // The next entry's header, or nullptr after the last one.
  archive_entry* proxima() {
    archive_entry* entrada = nullptr;
    const int r = archive_read_next_header(FArchive.get(), &entrada);
    if (r == ARCHIVE_EOF) return nullptr;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) falharNoArchive();
    return entrada;
  }

  archive* get() const { return FArchive.get(); }

 private:
  static la_ssize_t ler(archive* a, void* dados, const void** bloco) {
    auto* leitura = static_cast<TLeitura*>(dados);
    const qint64 lidos = leitura->FArquivo.read(leitura->FBloco.data(), leitura->FBloco.size());
    if (lidos < 0) archive_set_error(a, EIO, "%s", qPrintable(leitura->FArquivo.errorString()));
    *bloco = leitura->FBloco.constData();
    return lidos;
  }

  static la_int64_t buscar(archive*, void* dados, la_int64_t deslocamento, int origem) {
    auto* leitura = static_cast<TLeitura*>(dados);
    QFile& arquivo = leitura->FArquivo;
    const qint64 base = origem == SEEK_SET   ? 0
                        : origem == SEEK_CUR ? arquivo.pos()
                                             : leitura->FTamanho;
    return arquivo.seek(base + deslocamento) ? arquivo.pos() : ARCHIVE_FATAL;
  }

  static la_int64_t pular(archive*, void* dados, la_int64_t quantidade) {
    auto* leitura = static_cast<TLeitura*>(dados);
    QFile& arquivo = leitura->FArquivo;
    const qint64 antes = arquivo.pos();
    return arquivo.seek(qMin(antes + quantidade, leitura->FTamanho)) ? arquivo.pos() - antes : 0;
  }

  [[noreturn]] void falharNoArchive() const {
    const char* erro = archive_error_string(FArchive.get());
    // libarchive gives no text for some damage, a 7z cut short among them.
    falhar(erro ? QString::fromLocal8Bit(erro)
                : QStringLiteral("o arquivo está incompleto ou danificado"));
  }

  [[noreturn]] void falhar(const QString& erro) const {
    falharArquivoCompactado(FArquivo.fileName(), erro);
  }

  QFile FArquivo;
  qint64 FTamanho = 0;  // read once: libarchive seeks and skips once per entry
  QByteArray FBloco;
  TArchiveLeitura FArchive;  // last: freed before the file it reads
};

QString nomeDe(archive_entry* entrada) {
  if (const char* utf8 = archive_entry_pathname_utf8(entrada)) return QString::fromUtf8(utf8);
  return QString::fromLocal8Bit(archive_entry_pathname(entrada));
}

// The last part of a stored name: "dados/" gives "dados", "dados/base.fdb" gives "base.fdb".
QString semPasta(const QString& nome) {
  static const QRegularExpression separadores(QStringLiteral("[/\\\\]"));
  const QStringList partes = nome.split(separadores, Qt::SkipEmptyParts);
  return partes.isEmpty() ? nome : partes.last();
}

bool nomeAbsoluto(const QString& nome) {
  static const QRegularExpression unidade(QStringLiteral("^[A-Za-z]:"));
  return nome.startsWith(u'/') || nome.startsWith(u'\\') || unidade.match(nome).hasMatch();
}

// Writes the entries of a reading pass into a folder. Entry names are joined to the folder's
// canonical path, since libarchive writes relative to the current directory; it refuses ".."
// and writing through a symbolic link.
class TExtracao {
 public:
  TExtracao(const QString& pasta, bool manterPastas)
      : FManterPastas(manterPastas), FDisco(archive_write_disk_new()) {
    QDir().mkpath(pasta);
    FPasta = QFileInfo(pasta).canonicalFilePath();
    if (FPasta.isEmpty())
      throw TZEVException(
          QStringLiteral("Não foi possível criar a pasta %1").arg(QDir::toNativeSeparators(pasta)));
    archive_write_disk_set_options(FDisco.get(), ARCHIVE_EXTRACT_TIME |
                                                     ARCHIVE_EXTRACT_SECURE_NODOTDOT |
                                                     ARCHIVE_EXTRACT_SECURE_SYMLINKS);
  }

  // True when the entry was written, or is a folder left out because folders are not kept.
  bool extrair(const TLeitura& leitura, archive_entry* entrada) {
    const bool pasta = archive_entry_filetype(entrada) == AE_IFDIR;
    if (pasta && !FManterPastas) return true;
    const std::optional<QString> caminho = destino(nomeDe(entrada));
    // Neither format carries hard links; one would point at a path outside the folder.
    if (!caminho || archive_entry_hardlink(entrada)) return false;
    archive_entry_update_pathname_utf8(entrada, caminho->toUtf8().constData());
    if (archive_write_header(FDisco.get(), entrada) < ARCHIVE_WARN) return false;
    const bool copiado = copiarDados(leitura.get());
    const bool gravado = archive_write_finish_entry(FDisco.get()) >= ARCHIVE_WARN && copiado;
    if (!gravado && !pasta) QFile::remove(*caminho);
    return gravado;
  }

 private:
  // Absolute names are refused here, as the folder's own path is absolute; ".." is left to
  // libarchive.
  std::optional<QString> destino(const QString& nome) const {
    if (FManterPastas && nomeAbsoluto(nome)) return std::nullopt;
    return FPasta + u'/' + (FManterPastas ? nome : semPasta(nome));
  }

  bool copiarDados(archive* origem) {
    const void* bloco = nullptr;
    size_t tamanho = 0;
    la_int64_t posicao = 0;
    for (;;) {
      const int r = archive_read_data_block(origem, &bloco, &tamanho, &posicao);
      if (r == ARCHIVE_EOF) return true;
      if (r != ARCHIVE_OK ||
          archive_write_data_block(FDisco.get(), bloco, tamanho, posicao) != ARCHIVE_OK)
        return false;
    }
  }

  QString FPasta;
  bool FManterPastas;
  TArchiveEscrita FDisco;
};

}  // namespace

void falharArquivoCompactado(const QString& caminho, const QString& erro) {
  throw TZEVException(QStringLiteral("Não foi possível ler o arquivo compactado %1: %2")
                          .arg(QDir::toNativeSeparators(caminho), erro));
}

TZEVDescompactadorLibArchive::TZEVDescompactadorLibArchive(QString caminho,
                                                           const TFormatoArquivo& formato)
    : FCaminho(std::move(caminho)), FFormato(formato) {
  exigirSuporte(TArchiveLeitura(archive_read_new()).get(), formato);
}

const QStringList& TZEVDescompactadorLibArchive::listarEntradas() {
  if (!FArquivos) FArquivos.emplace(lerEntradas());
  return *FArquivos;
}

QStringList TZEVDescompactadorLibArchive::lerEntradas() const {
  TLeitura leitura(FCaminho, FFormato, BlocoListagem);
  QStringList nomes;
  while (archive_entry* entrada = leitura.proxima()) {
    // A folder is told by its trailing "/", as zip stores it, so no folder passes for a file.
    QString nome = nomeDe(entrada);
    if (archive_entry_filetype(entrada) == AE_IFDIR && !nome.endsWith(u'/')) nome += u'/';
    nomes << nome;
  }
  return nomes;
}

void TZEVDescompactadorLibArchive::SetProgressBar(std::shared_ptr<IZEVProgressBar> barra) {
  pgbr = std::move(barra);
}

bool TZEVDescompactadorLibArchive::extrairPara(const QString& pasta, bool manterPastas) {
  const int total = static_cast<int>(listarEntradas().size());
  TExtracao extracao(pasta, manterPastas);
  TLeitura leitura(FCaminho, FFormato, BlocoExtracao);
  bool todas = true;
  int feitas = 0;
  while (archive_entry* entrada = leitura.proxima()) {
    todas = extracao.extrair(leitura, entrada) && todas;
    if (pgbr) pgbr->progresso(++feitas, total);
  }
  return todas;
}

TZEVDescompactadorZip::TZEVDescompactadorZip(const QString& caminho)
    : TZEVDescompactadorLibArchive(caminho, FormatoZip) {}

QStringList TZEVDescompactadorZip::lerEntradas() const {
  return listarDiretorioZip(caminho());
}

TZEVDescompactador7za::TZEVDescompactador7za(const QString& caminho)
    : TZEVDescompactadorLibArchive(caminho, Formato7z) {}

QStringList TZEVDescompactador7za::lerEntradas() const {
  QStringList nomes = TZEVDescompactadorLibArchive::lerEntradas();
  for (QString& nome : nomes)
    nome = semPasta(nome) + (nome.endsWith(u'/') ? QStringLiteral("/") : QString());
  return nomes;
}
