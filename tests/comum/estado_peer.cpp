/*
 * Locates a peer's state file, failing early with a hint to run scripts/test when it is absent,
 * and reads its KEY=value lines as INI through QSettings.
 */
#include "comum/estado_peer.h"

#include <QFile>
#include <stdexcept>

namespace {

QString CaminhoLocal(const QString& caminho) {
#ifdef _WIN32
  // Under _WIN32 an absolute Unix path gains a drive: "/tmp/x" becomes "Z:/tmp/x"; other paths
  // pass unchanged.
  if (caminho.startsWith(u'/')) return QStringLiteral("Z:") + caminho;
#endif
  return caminho;
}

QString ArquivoExistente(const char* nome, const char* naoIniciado) {
  QString arquivo = CaminhoLocal(QStringLiteral(TMK_DIR_PEERS "/") + QLatin1String(nome) +
                                 QStringLiteral(".env"));
  if (!QFile::exists(arquivo))
    throw std::runtime_error(QStringLiteral("%1; rode scripts/test (%2)")
                                 .arg(QString::fromUtf8(naoIniciado), arquivo)
                                 .toStdString());
  return arquivo;
}

}  // namespace

TEstadoPeer::TEstadoPeer(const char* nome, const char* naoIniciado)
    : FArquivo(ArquivoExistente(nome, naoIniciado)), FEstado(FArquivo, QSettings::IniFormat) {}

QString TEstadoPeer::texto(const char* chave) const {
  return FEstado.value(QLatin1String(chave)).toString();
}

QString TEstadoPeer::caminho(const char* chave) const {
  return CaminhoLocal(texto(chave));
}

quint16 TEstadoPeer::porta(const char* chave) const {
  // toUShort yields 0 both for a missing key and for text outside 0 to 65535, such as "70000".
  return texto(chave).toUShort();
}

void TEstadoPeer::incompleto() const {
  throw std::runtime_error(QStringLiteral("%1 incompleto").arg(FArquivo).toStdString());
}
