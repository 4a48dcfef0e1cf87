/*
 * Reads a zip held in memory into a map from entry name to bytes through libarchive; falhar turns
 * any libarchive error into std::runtime_error carrying libarchive's own message.
 */
#include "comum/zip_teste.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void falhar(archive* leitor) {
  const char* motivo = archive_error_string(leitor);
  // A null message becomes "?".
  throw std::runtime_error(std::string("zip ilegível: ") + (motivo ? motivo : "?"));
}

}  // namespace

QMap<QString, QByteArray> EntradasZip(const QByteArray& zip) {
  // The deleter frees the reader on every exit, including the throws from falhar.
  const std::unique_ptr<archive, decltype(&archive_read_free)> leitor(archive_read_new(),
                                                                      &archive_read_free);
  archive_read_support_format_zip(leitor.get());
  if (archive_read_open_memory(leitor.get(), zip.constData(), static_cast<size_t>(zip.size())) !=
      ARCHIVE_OK)
    falhar(leitor.get());
  QMap<QString, QByteArray> entradas;
  archive_entry* entrada = nullptr;
  int resultado = ARCHIVE_OK;
  while ((resultado = archive_read_next_header(leitor.get(), &entrada)) == ARCHIVE_OK) {
    QByteArray conteudo;
    char bloco[65536];
    la_ssize_t lidos = 0;
    // Each entry is read in 64 KiB blocks; 0 ends the entry and a negative count is an error.
    while ((lidos = archive_read_data(leitor.get(), bloco, sizeof bloco)) > 0)
      conteudo.append(bloco, static_cast<qsizetype>(lidos));
    if (lidos < 0) falhar(leitor.get());
    // A later entry with the same name replaces the earlier one in the map.
    entradas.insert(QString::fromUtf8(archive_entry_pathname_utf8(entrada)), conteudo);
  }
  // Only ARCHIVE_EOF ends the loop cleanly; a warning, a fatal error or a truncated archive
  // throws.
  if (resultado != ARCHIVE_EOF) falhar(leitor.get());
  return entradas;
}
