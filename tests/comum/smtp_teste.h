#pragma once

#include <QJsonObject>
#include <QString>

// The SMTP server that tests/peers/smtp.sh starts for the test suite, as its state file describes
// it. Every listener is on 127.0.0.1 with a certificate for "localhost" signed by its own CA, and
// accepts AUTH LOGIN for any user name with the one password below. A missing or incomplete state
// file raises std::runtime_error.
struct TServidorSMTPTeste {
  TServidorSMTPTeste();

  quint16 portaImplicito = 0;  // TLS from the first byte
  quint16 portaStartTLS = 0;   // clear text, STARTTLS required before AUTH and MAIL
  quint16 portaSemTLS = 0;     // clear text, offers no STARTTLS
  QString senha;
  QString certificadoCA;
  QString caixa;  // where each delivered message lands

  // The summary of the newest delivered message with this envelope recipient, or an empty object
  // when none arrived. Keys: "porta", "tls" (bool), "mecanismo", "usuario", "remetente",
  // "destinatarios" (array), "cabecalhos" (object: "from", "to", "cc", "bcc", "subject",
  // each decoded, null when absent), "partes" (array of leaf parts: "tipo", "charset",
  // "arquivo" (decoded file name or null), "texto" (decoded text of text parts without a file
  // name, else null), "tamanho", "sha256" (hex of the decoded bytes)).
  QJsonObject mensagemPara(const QString& destinatario) const;
  // The raw message as received, for the same selection; empty when none arrived.
  QByteArray brutaPara(const QString& destinatario) const;
};
