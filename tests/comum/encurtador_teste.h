#pragma once

#include <QJsonObject>
#include <QString>

// The HTTPS stand-in for the URL shortener that tests/peers/encurtador.sh starts. It answers
// GET /shorten?version=2.0.1&longUrl=...&login=...&apiKey=... ; the login chooses the reply:
//   any other login: the 8-item reply whose seventh item carries LinkCurto(longUrl)
//   "sete", "nove": 7 and 9 items; "curto": 8 items with a seventh item of 10 characters;
//   "lixo": a body without commas; "erro": status 500 with the good 8-item body.
// A wrong apiKey gets status 403. A missing or incomplete state file raises std::runtime_error.
struct TEncurtadorTeste {
  TEncurtadorTeste();

  QString url;    // "https://localhost:<port>"
  QString chave;  // the apiKey it accepts
  QString certificadoCA;
  QString registro;  // every request, one JSON object a line

  // The short link the stand-in gives for a long link: "https://tmk.li/" and the first 7 hex
  // digits of the SHA-256 of the long link's UTF-8.
  static QString LinkCurto(const QString& longo);
  // The newest request whose login is this one, or an empty object: "alvo" (the request target
  // exactly as received), "chaves" (array of the query keys in order), "longUrl", "login",
  // "apiKey", "version" (each decoded).
  QJsonObject ultimoPedido(const QString& login) const;
};
