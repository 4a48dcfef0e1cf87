// TZEVFuncoesAPI: files and folders.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "support/excecoes.h"
#include "support/funcoes_api.h"

namespace {

// Copy block of 1 << 20 = 1,048,576 bytes, which bounds memory use whatever the file size.
constexpr qint64 BlocoCopia = 1 << 20;

QString nativo(const QString& caminho) {
  return QDir::toNativeSeparators(caminho);
}

// razao follows the quoted destination directly, so callers pass it with its own leading
// punctuation, such as ": reason" or ". text".
[[noreturn]] void falhaCopia(const QString& fonte, const QString& destino, const QString& razao) {
  throw TZEVException(QStringLiteral("Não foi possível copiar \"%1\" para \"%2\"%3")
                          .arg(nativo(fonte), nativo(destino), razao));
}

// Copies block by block; the number of bytes copied.
qint64 copiarConteudo(QFile& fonte, QSaveFile& destino, const QString& nomeDestino) {
  qint64 copiados = 0;
  QByteArray bloco;
  // read returns an empty array both at end of file and on error, so the loop stops either way and
  // the error is checked after it.
  while (!(bloco = fonte.read(BlocoCopia)).isEmpty()) {
    // A short write throws here; the uncommitted QSaveFile then discards its temporary when
    // destroyed.
    if (destino.write(bloco) != bloco.size())
      falhaCopia(fonte.fileName(), nomeDestino, QStringLiteral(": ") + destino.errorString());
    copiados += bloco.size();
  }
  if (fonte.error() != QFileDevice::NoError)
    falhaCopia(fonte.fileName(), nomeDestino, QStringLiteral(": ") + fonte.errorString());
  return copiados;
}

QDir pastaExistente(const QString& pasta) {
  const QDir existente(pasta);
  // An empty path is refused explicitly, because QDir("") means the current folder and would pass
  // the exists check.
  if (pasta.isEmpty() || !existente.exists())
    throw TZEVException(QStringLiteral("A pasta \"%1\" não existe").arg(nativo(pasta)));
  return existente;
}

void paraLixeira(const QString& caminho) {
#ifndef _WIN32
  // Qt makes the freedesktop trash inside the data folder but not the data folder itself, and
  // without it would trash into the current folder.
  QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
  if (!QFile::moveToTrash(caminho))
    throw TZEVException(
        QStringLiteral("Não foi possível mover \"%1\" para a lixeira").arg(nativo(caminho)));
}

}  // namespace

bool TZEVFuncoesAPI::ZEVCopyFile(const QString& Fonte, const QString& Destino) {
  QFile fonte(Fonte);
  // Folders, missing paths and sources that cannot be opened all report "Arquivo Fonte Inválido".
  if (!QFileInfo(Fonte).isFile() || !fonte.open(QIODevice::ReadOnly))
    falhaCopia(Fonte, Destino, QStringLiteral(". Arquivo Fonte Inválido"));
  const qint64 tamanho = fonte.size();
  QSaveFile destino(Destino);
  if (!destino.open(QIODevice::WriteOnly))
    falhaCopia(Fonte, Destino, QStringLiteral(": ") + destino.errorString());
  // A source that changed size while it was read leaves the old destination in place.
  if (copiarConteudo(fonte, destino, Destino) != tamanho) return false;
  if (!destino.commit()) falhaCopia(Fonte, Destino, QStringLiteral(": ") + destino.errorString());
  return true;
}

void TZEVFuncoesAPI::ClearDirectory(const QString& dir) {
  const QDir pasta = pastaExistente(dir);
  const auto entradas =
      pasta.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  // Each entry, hidden and system ones included, is trashed on its own; the first failure throws
  // and leaves the later entries in place.
  for (const QFileInfo& entrada : entradas) paraLixeira(entrada.filePath());
}

void TZEVFuncoesAPI::MoveDirToTrash(const QString& dir) {
  // absolutePath gives moveToTrash a full path even when dir was relative.
  paraLixeira(pastaExistente(dir).absolutePath());
}

void TZEVFuncoesAPI::RemoveDirectory(const QString& dir) {
  QDir pasta = pastaExistente(dir);
  // removeRecursively keeps deleting what it can after an error, so part of the tree may already
  // be gone when this throws.
  if (!pasta.removeRecursively())
    throw TZEVException(
        QStringLiteral("Não foi possível apagar a pasta \"%1\"").arg(nativo(pasta.path())));
}
