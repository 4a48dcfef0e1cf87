#include "comum/estado_peer.h"

#include <QFile>
#include <stdexcept>

namespace {

QString ArquivoExistente(const char* nome, const char* naoIniciado) {
  QString arquivo =
      QStringLiteral(TMK_DIR_PEERS "/") + QLatin1String(nome) + QStringLiteral(".env");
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

quint16 TEstadoPeer::porta(const char* chave) const {
  return texto(chave).toUShort();
}

void TEstadoPeer::incompleto() const {
  throw std::runtime_error(QStringLiteral("%1 incompleto").arg(FArquivo).toStdString());
}
