#include "support/arquivo_dono.h"

#include <QSaveFile>

#include "support/plataforma/arquivos.h"
#include "support/plataforma/erros.h"

namespace {

bool restringirAoDono(QFileDevice& arquivo, QString& motivo) {
  try {
    plataforma::restringirAoDono(arquivo.handle());
    return true;
  } catch (const EPlataforma& erro) {
    motivo = QString::fromUtf8(erro.what());
    return false;
  }
}

}  // namespace

QString GravarArquivoSeguro(const QString& caminho, const QByteArray& dados, bool soDono) {
  QSaveFile arquivo(caminho);
  QString motivo;
  const bool ok = arquivo.open(QIODevice::WriteOnly) &&
                  (!soDono || restringirAoDono(arquivo, motivo)) &&
                  arquivo.write(dados) == dados.size() && arquivo.commit();
  if (ok) return {};
  return motivo.isEmpty() ? arquivo.errorString() : motivo;
}
