// A settings or deployment file as found on disk: read, then one key written and read back.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "settings/arquivo_ini.h"
#include "support/excecoes.h"

namespace {

const QString& pasta() {
  static const QTemporaryDir temporaria;
  static const QString caminho = temporaria.path();
  return caminho;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
  const QString caminho = QDir(pasta()).filePath(QStringLiteral("FTPTamaskel.tmk"));
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
  arquivo.write(reinterpret_cast<const char*>(dados), static_cast<qint64>(tamanho));
  arquivo.close();
  try {
    TArquivoIni ini(caminho);
    for (const QString& secao : {QStringLiteral("FTP"), QStringLiteral("OUTRAS")})
      for (const QString& chave : ini.chaves(secao)) ini.lerInteiro(secao, chave, 0);
    ini.gravarTexto(QStringLiteral("FTP"), QStringLiteral("SENHA"), QStringLiteral("nova ção"));
    // What was written must be what a fresh reader finds.
    if (TArquivoIni(caminho).lerTexto(QStringLiteral("FTP"), QStringLiteral("SENHA")) !=
        QStringLiteral("nova ção"))
      std::abort();
  } catch (const Exception&) {
    // A file that cannot be read or written is reported, not a fault.
  }
  return 0;
}
