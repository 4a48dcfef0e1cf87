#pragma once

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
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

class TEscutaRetorno;
class QUrlQuery;

// OAuth 2 authorization code with PKCE (S256) in the system browser: a loopback listener on the
// return address takes the redirect, checks `state` and answers the browser with a short page.
// Works in the event loop of the thread that made it (the window's): nothing waits, and it ends
// once, at most 31 seconds after it began. A request without this authorization's `state` (any
// local page may send one) gets 400 and the wait goes on.
class TAutorizacaoNavegador : public QObject {
  Q_OBJECT

 public:
  // The code; none when the user gave up or the time ran out. `falha` holds ENuvem when the
  // answer was a refusal or came without a code.
  using TAoConcluir =
      std::function<void(std::optional<TCodigoAutorizacao> codigo, std::exception_ptr falha)>;

  TAutorizacaoNavegador(TPedidoConsentimento pedido, TAoConcluir aoConcluir);
  ~TAutorizacaoNavegador() override;

  // Listens and opens the browser. Raises ENuvem when the port is taken or no browser opened.
  void iniciar(IInteracaoAutorizacao& interacao);
  // Gives up the wait, as the user's "Cancelar" does.
  void cancelar();

  static constexpr int EsperaMs = 31000;

 private:
  QUrl enderecoConsentimento(const QString& desafio) const;
  // Whether the browser's request ends the wait; false for one that is not ours.
  bool avaliar(const QUrlQuery& consulta);
  void concluir(std::optional<TCodigoAutorizacao> codigo, std::exception_ptr falha);

  TPedidoConsentimento FPedido;
  TAoConcluir FAoConcluir;
  const QString FEstado;
  const QString FVerificador;
  std::unique_ptr<TEscutaRetorno> FEscuta;
  IInteracaoAutorizacao* FInteracao = nullptr;
  QTimer FPrazo;
};

// Random text of URL-safe characters from `bytes` random bytes.
QString TextoAleatorio(int bytes);
// The S256 challenge of a PKCE verifier.
QString DesafioPKCE(const QString& verificador);
