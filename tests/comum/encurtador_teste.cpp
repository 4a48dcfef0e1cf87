/*
 * Loads the URL shortener peer's settings from its state file and offers two checks: the short
 * link expected for a long one, and the latest request logged for a login.
 */
#include "comum/encurtador_teste.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <stdexcept>

#include "comum/estado_peer.h"

TEncurtadorTeste::TEncurtadorTeste() {
  const TEstadoPeer estado("encurtador", "encurtador de teste não iniciado");
  url = estado.texto("ENCURTADOR_URL");
  chave = estado.texto("ENCURTADOR_CHAVE");
  certificadoCA = estado.texto("ENCURTADOR_CA");
  registro = estado.texto("ENCURTADOR_REGISTRO");
  if (url.isEmpty() || chave.isEmpty() || certificadoCA.isEmpty() || registro.isEmpty())
    estado.incompleto();
}

QString TEncurtadorTeste::LinkCurto(const QString& longo) {
  const QByteArray resumo = QCryptographicHash::hash(longo.toUtf8(), QCryptographicHash::Sha256);
  // toHex gives lowercase digits; left(7) keeps 7 of the 64.
  return QStringLiteral("https://tmk.li/") + QString::fromLatin1(resumo.toHex().left(7));
}

QJsonObject TEncurtadorTeste::ultimoPedido(const QString& login) const {
  QFile arquivo(registro);
  if (!arquivo.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error(QStringLiteral("%1 ilegível").arg(registro).toStdString());
  // One request a line, oldest first; the stand-in writes each before it answers.
  QJsonObject ultimo;
  // Every matching line overwrites ultimo, so the last one in the file wins; a line that is not a
  // JSON object parses to an empty object, has no login and is skipped.
  while (!arquivo.atEnd()) {
    const QJsonObject pedido = QJsonDocument::fromJson(arquivo.readLine()).object();
    const QJsonValue valor = pedido.value(QLatin1String("login"));
    if (valor.isString() && valor.toString() == login) ultimo = pedido;
  }
  return ultimo;
}
