#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

// What the authorization needs from the window: the system browser, and telling the user that
// the program waits for it, with a way to give up.
class IInteracaoAutorizacao {
 public:
  virtual ~IInteracaoAutorizacao() = default;
  // False when no browser could be opened.
  virtual bool abrirNavegador(const QUrl& endereco) = 0;
  // Shown from the browser's opening until its answer; `desistir` ends the wait.
  virtual void aguardando(const std::function<void()>& desistir) = 0;
  virtual void fimEspera() = 0;
};

using TParametros = QList<QPair<QString, QString>>;

// "a=1&b=2" with every reserved character percent-encoded: a query or a form body.
QByteArray FormularioCodificado(const TParametros& parametros);

// The consent page of a drive and where it sends the browser back.
struct TPedidoConsentimento {
  QString enderecoConsentimento;  // the service's authorization page
  QString clientId;
  QString retorno;     // "http://127.0.0.1:8888", "http://localhost:8889/"
  TParametros extras;  // offline access, scope
};

// The code the browser brought back, with the PKCE verifier the token request must show.
struct TCodigoAutorizacao {
  QString codigo;
  QString verificador;
};

// OAuth 2 authorization code with PKCE (S256) in the system browser: a loopback listener on the
// return address takes the redirect, checks `state` and answers the browser with a short page.
// Waits in the event loop at most 31 seconds.
class TAutorizacaoNavegador {
 public:
  explicit TAutorizacaoNavegador(TPedidoConsentimento pedido) : FPedido(std::move(pedido)) {}

  // The code; none when the user gave up or the time ran out. Raises ENuvem when the port is
  // taken, the browser cannot be opened, or the answer is a refusal or not ours.
  std::optional<TCodigoAutorizacao> aguardarConexao(IInteracaoAutorizacao& interacao) const;

  static constexpr int EsperaMs = 31000;

 private:
  QUrl enderecoConsentimento(const QString& estado, const QString& desafio) const;

  TPedidoConsentimento FPedido;
};

// Random text of URL-safe characters from `bytes` random bytes.
QString TextoAleatorio(int bytes);
// The S256 challenge of a PKCE verifier.
QString DesafioPKCE(const QString& verificador);
