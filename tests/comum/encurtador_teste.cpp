#include "comum/encurtador_teste.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QSettings>
#include <stdexcept>

namespace {
QString ArquivoEstado() {
  return QStringLiteral(TMK_DIR_PEERS "/encurtador.env");
}
}  // namespace

TEncurtadorTeste::TEncurtadorTeste() {
  const QString arquivo = ArquivoEstado();
  if (!QFile::exists(arquivo))
    throw std::runtime_error(
        QStringLiteral("encurtador de teste não iniciado; rode scripts/test (%1)")
            .arg(arquivo)
            .toStdString());
  const QSettings estado(arquivo, QSettings::IniFormat);
  const auto texto = [&](const char* nome) { return estado.value(QLatin1String(nome)).toString(); };
  url = texto("ENCURTADOR_URL");
  chave = texto("ENCURTADOR_CHAVE");
  certificadoCA = texto("ENCURTADOR_CA");
  registro = texto("ENCURTADOR_REGISTRO");
  if (url.isEmpty() || chave.isEmpty() || certificadoCA.isEmpty() || registro.isEmpty())
    throw std::runtime_error(QStringLiteral("%1 incompleto").arg(arquivo).toStdString());
}

QString TEncurtadorTeste::LinkCurto(const QString& longo) {
  const QByteArray resumo = QCryptographicHash::hash(longo.toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("https://tmk.li/") + QString::fromLatin1(resumo.toHex().left(7));
}

QJsonObject TEncurtadorTeste::ultimoPedido(const QString& login) const {
  QFile arquivo(registro);
  if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error(QStringLiteral("%1 ilegível").arg(registro).toStdString());
  // One request a line, oldest first; the stand-in writes each before it answers.
  QJsonObject ultimo;
  while (!arquivo.atEnd()) {
    const QJsonObject pedido = QJsonDocument::fromJson(arquivo.readLine()).object();
    const QJsonValue valor = pedido.value(QLatin1String("login"));
    if (valor.isString() && valor.toString() == login) ultimo = pedido;
  }
  return ultimo;
}
