/*
 * Finds delivered messages in the SMTP test server's mailbox folder, where message n has a summary
 * n.json and a raw copy n.eml. The constructor fills the ports, password, CA and folder from the
 * peer's state file. mensagemPara and brutaPara both go through Procurar, which reads the folder
 * afresh on each call, so a message delivered between two calls is seen.
 */
#include "comum/smtp_teste.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "comum/estado_peer.h"

namespace {

// The newest message (the largest <n>) with this envelope recipient: its summary, and the path
// of its raw copy; an empty summary when none arrived.
struct TMensagemEncontrada {
  QJsonObject resumo;
  QString bruta;
};

TMensagemEncontrada Procurar(const QString& caixa, const QString& destinatario) {
  const QDir pasta(caixa);
  std::vector<qint64> numeros;
  for (const QString& nome : pasta.entryList({QStringLiteral("*.json")}, QDir::Files)) {
    bool ok = false;
    // chopped(5) drops ".json", so "17.json" gives 17; a name that is not a whole number is
    // skipped.
    const qint64 n = nome.chopped(5).toLongLong(&ok);
    if (ok) numeros.push_back(n);
  }
  // Largest number first, so the first summary that names the recipient is the newest one.
  std::sort(numeros.begin(), numeros.end(), std::greater<>());
  for (const qint64 n : numeros) {
    QFile arquivo(pasta.filePath(QStringLiteral("%1.json").arg(n)));
    // A summary that cannot be opened is passed over, and the search goes on to older ones.
    if (!arquivo.open(QIODevice::ReadOnly)) continue;
    const QJsonObject resumo = QJsonDocument::fromJson(arquivo.readAll()).object();
    const QJsonArray destinatarios = resumo.value(QLatin1String("destinatarios")).toArray();
    // The recipient is compared case-insensitively with the "destinatarios" list only, not with
    // the headers.
    const bool dele = std::any_of(destinatarios.begin(), destinatarios.end(), [&](const auto& d) {
      return d.toString().compare(destinatario, Qt::CaseInsensitive) == 0;
    });
    if (dele) return {resumo, pasta.filePath(QStringLiteral("%1.eml").arg(n))};
  }
  return {};
}

}  // namespace

TServidorSMTPTeste::TServidorSMTPTeste() {
  const TEstadoPeer estado("smtp", "servidor SMTP de teste não iniciado");
  portaImplicito = estado.porta("SMTP_PORTA_IMPLICITO");
  portaStartTLS = estado.porta("SMTP_PORTA_STARTTLS");
  portaSemTLS = estado.porta("SMTP_PORTA_SEM_TLS");
  senha = estado.texto("SMTP_SENHA");
  certificadoCA = estado.texto("SMTP_CA");
  caixa = estado.texto("SMTP_CAIXA");
  // Any port left at zero or any empty text counts as an incomplete state file.
  if (!portaImplicito || !portaStartTLS || !portaSemTLS || senha.isEmpty() ||
      certificadoCA.isEmpty() || caixa.isEmpty())
    estado.incompleto();
}

QJsonObject TServidorSMTPTeste::mensagemPara(const QString& destinatario) const {
  return Procurar(caixa, destinatario).resumo;
}

QByteArray TServidorSMTPTeste::brutaPara(const QString& destinatario) const {
  const QString bruta = Procurar(caixa, destinatario).bruta;
  // With no matching summary the path is empty; a summary whose .eml cannot be opened raises
  // instead.
  if (bruta.isEmpty()) return {};
  QFile arquivo(bruta);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw std::runtime_error(QStringLiteral("%1 ilegível").arg(bruta).toStdString());
  return arquivo.readAll();
}
