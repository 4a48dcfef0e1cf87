// A local file about to be uploaded, checked as a zip and as a 7z archive.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "support/excecoes.h"
#include "transfer/validacao_arquivo.h"

namespace {

const QString& pasta() {
  static const QTemporaryDir temporaria;
  static const QString caminho = temporaria.path();
  return caminho;
}

void validar(const QString& nome, const std::uint8_t* dados, std::size_t tamanho) {
  const QString caminho = QDir(pasta()).filePath(nome);
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  arquivo.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
  arquivo.close();
  try {
    const quint8 resultado = ValidarArquivo(caminho, QStringLiteral(".bak"));
    if (resultado != ArquivoValido && resultado != SemBancoDeDados) std::abort();
  } catch (const TZEVException&) {
    // A damaged archive is reported, not a fault.
  }
}

}  // namespace

// libarchive sizes its buffers from the archive's header, so a forged header asks for more than any
// machine has. Such a request fails in the program, and libarchive reports the archive as
// unreadable; here it fails the same way instead of ending the run.
extern "C" const char* __asan_default_options() {
  return "allocator_may_return_null=1:max_allocation_size_mb=2048";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  validar(QStringLiteral("bkp_fuzz.zip"), dados, tamanho);
  validar(QStringLiteral("bkp_fuzz.7z"), dados, tamanho);
  return 0;
}
