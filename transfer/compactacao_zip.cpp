#include "transfer/compactacao_zip.h"

#include <archive.h>
#include <archive_entry.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <utility>

#include "support/formato_listagem.h"

namespace {

constexpr qint64 BlocoLeitura = qint64{256} * 1024;
// Bytes kept behind the reading position: a drive's part sent again (10 MiB at most) is read
// from memory instead of compressing the file again up to it.
constexpr qint64 Janela = qint64{16} * 1024 * 1024;

// One pass over the file: its bytes go into the zip as they are read, the zip's come out.
class TGeradorZip {
 public:
  explicit TGeradorZip(const QString& arquivo);
  TGeradorZip(const TGeradorZip&) = delete;
  TGeradorZip& operator=(const TGeradorZip&) = delete;

  bool terminado() const { return FTerminado; }
  // The zip's next bytes; none while the compressor gathers input.
  QByteArray produzir();

 private:
  static la_ssize_t aoEscrever(archive*, void* gerador, const void* dados, size_t tamanho);
  void escreverEntrada();
  [[noreturn]] void falhar() const;

  QFile FArquivo;
  QByteArray FSaida;
  QByteArray FBloco;
  bool FTerminado = false;
  // Last, so it goes first: freeing an unfinished zip still writes its end into FSaida.
  std::unique_ptr<archive, decltype(&archive_write_free)> FZip;
};

TGeradorZip::TGeradorZip(const QString& arquivo)
    : FArquivo(arquivo), FZip(archive_write_new(), &archive_write_free) {
  if (!FArquivo.open(QIODevice::ReadOnly))
    throw EArmazenamento(
        QStringLiteral("Não foi possível abrir %1: %2").arg(arquivo, FArquivo.errorString()),
        TTipoFalha::Local);
  if (!FZip) falhar();
  const QByteArray opcoes =
      QByteArrayLiteral("zip:compression=deflate,zip:hdrcharset=UTF-8,zip:compression-level=") +
      QByteArray::number(TOrigemZip::Nivel);
  // Unblocked: the zip ends with its own last byte, without padding.
  if (archive_write_set_format_zip(FZip.get()) != ARCHIVE_OK ||
      archive_write_set_options(FZip.get(), opcoes.constData()) != ARCHIVE_OK ||
      archive_write_set_bytes_per_block(FZip.get(), 0) != ARCHIVE_OK ||
      archive_write_open2(FZip.get(), this, nullptr, &TGeradorZip::aoEscrever, nullptr, nullptr) !=
          ARCHIVE_OK)
    falhar();
  escreverEntrada();
}

// Only what the file itself tells goes in: its name, size and modification time.
void TGeradorZip::escreverEntrada() {
  const QFileInfo info(FArquivo);
  const std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entrada(archive_entry_new(),
                                                                              &archive_entry_free);
  if (!entrada) falhar();
  archive_entry_set_pathname_utf8(entrada.get(), info.fileName().toUtf8().constData());
  archive_entry_set_filetype(entrada.get(), AE_IFREG);
  archive_entry_set_perm(entrada.get(), 0644);
  archive_entry_set_size(entrada.get(), FArquivo.size());
  archive_entry_set_mtime(entrada.get(), info.lastModified().toSecsSinceEpoch(), 0);
  if (archive_write_header(FZip.get(), entrada.get()) != ARCHIVE_OK) falhar();
}

void TGeradorZip::falhar() const {
  const char* motivo = FZip ? archive_error_string(FZip.get()) : nullptr;
  throw EArmazenamento(QStringLiteral("Não foi possível compactar %1: %2")
                           .arg(FArquivo.fileName(), motivo
                                                         ? QString::fromUtf8(motivo)
                                                         : QStringLiteral("erro da biblioteca")));
}

la_ssize_t TGeradorZip::aoEscrever(archive*, void* gerador, const void* dados, size_t tamanho) {
  static_cast<TGeradorZip*>(gerador)->FSaida.append(static_cast<const char*>(dados),
                                                    static_cast<qsizetype>(tamanho));
  return static_cast<la_ssize_t>(tamanho);
}

QByteArray TGeradorZip::produzir() {
  if (FTerminado) return {};
  FBloco.resize(BlocoLeitura);
  const qint64 lidos = FArquivo.read(FBloco.data(), BlocoLeitura);
  if (lidos < 0)
    throw EArmazenamento(QStringLiteral("Não foi possível ler %1: %2")
                             .arg(FArquivo.fileName(), FArquivo.errorString()),
                         TTipoFalha::Local);
  if (lidos > 0) {
    if (archive_write_data(FZip.get(), FBloco.constData(), static_cast<size_t>(lidos)) != lidos)
      falhar();
  } else {
    if (archive_write_close(FZip.get()) != ARCHIVE_OK) falhar();
    FTerminado = true;
  }
  return std::exchange(FSaida, {});
}

// The zip read as a file: it is made as it is read, and seeking backwards past what is kept
// makes it again from the start. Errors come back as a failed read with errorString().
class TFluxoZip : public QIODevice {
 public:
  TFluxoZip(QString arquivo, qint64 tamanho, const TCancelamento& cancelamento)
      : FArquivo(std::move(arquivo)), FTamanho(tamanho), FCancelamento(cancelamento) {}

  bool isSequential() const override { return false; }
  qint64 size() const override { return FTamanho; }

  bool open(OpenMode modo) override {
    if (modo.testFlag(QIODevice::WriteOnly)) return false;
    if (!recomecar()) return false;
    return QIODevice::open(modo | QIODevice::Unbuffered);
  }

  void close() override {
    FGerador.reset();
    FFeito.clear();
    QIODevice::close();
  }

 protected:
  qint64 readData(char* destino, qint64 maximo) override {
    const qint64 posicao = pos();
    if (posicao < FInicio && !recomecar()) return -1;
    try {
      alcancar(posicao, posicao + maximo);
    } catch (const Exception& e) {
      setErrorString(e.mensagem());
      return -1;
    }
    const qint64 dentro = posicao - FInicio;
    const qint64 copiados = qBound<qint64>(0, FFeito.size() - dentro, maximo);
    if (copiados == 0) return 0;  // past the end
    std::memcpy(destino, FFeito.constData() + dentro, static_cast<size_t>(copiados));
    aparar(posicao + copiados);
    return copiados;
  }

  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  bool recomecar() {
    try {
      FGerador = std::make_unique<TGeradorZip>(FArquivo);
    } catch (const Exception& e) {
      setErrorString(e.mensagem());
      return false;
    }
    FFeito.clear();
    FInicio = 0;
    return true;
  }

  // Makes the zip until it holds the bytes up to `fim`, or ends.
  void alcancar(qint64 posicao, qint64 fim) {
    while (FInicio + FFeito.size() < fim && !FGerador->terminado()) {
      FCancelamento.verificar();
      FFeito += FGerador->produzir();
      aparar(posicao);
    }
  }

  // Lets go of what lies more than the window behind `posicao`, in large steps so the bytes kept
  // are not moved on every read.
  void aparar(qint64 posicao) {
    const qint64 atras = posicao - FInicio;
    if (atras <= 2 * Janela) return;
    const qint64 descartados = qMin<qint64>(atras - Janela, FFeito.size());
    FFeito.remove(0, descartados);
    FInicio += descartados;
  }

  QString FArquivo;
  qint64 FTamanho;
  const TCancelamento& FCancelamento;
  std::unique_ptr<TGeradorZip> FGerador;
  QByteArray FFeito;  // the zip's bytes from FInicio on
  qint64 FInicio = 0;
};

}  // namespace

TOrigemZip::TOrigemZip(QString arquivo, IAcompanhamento& acompanhamento)
    : FArquivo(std::move(arquivo)), FAcompanhamento(acompanhamento) {}

// The wait before the upload starts is this pass: the log says so.
qint64 TOrigemZip::tamanho() {
  if (FTamanho >= 0) return FTamanho;
  const QString nome = QFileInfo(FArquivo).fileName();
  FAcompanhamento.registrar(
      QStringLiteral("Compactando %1 para saber o tamanho do zip...").arg(nome));
  TGeradorZip gerador(FArquivo);
  qint64 total = 0;
  while (!gerador.terminado()) {
    FAcompanhamento.cancelamento().verificar();
    total += gerador.produzir().size();
  }
  const TFormatoListagem formato;
  FAcompanhamento.registrar(
      QStringLiteral("%1 compactado: %2 de %3.")
          .arg(nome, formato.tamanho(total), formato.tamanho(QFileInfo(FArquivo).size())));
  FTamanho = total;
  return FTamanho;
}

// libarchive writes the entry's time in local time: another zone would make other bytes.
QString TOrigemZip::versao() const {
  const QDateTime modificacao = QFileInfo(FArquivo).lastModified();
  return QStringLiteral("%1z%2")
      .arg(modificacao.toMSecsSinceEpoch(), 0, 36)
      .arg(modificacao.offsetFromUtc(), 0, 36);
}

std::unique_ptr<QIODevice> TOrigemZip::dados() {
  return std::make_unique<TFluxoZip>(FArquivo, tamanho(), FAcompanhamento.cancelamento());
}
