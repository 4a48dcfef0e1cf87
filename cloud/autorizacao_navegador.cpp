/*
 * Runs the OAuth authorization-code flow with PKCE through the system browser. The constructor
 * draws a random state and verifier. iniciar starts a TEscutaRetorno on the return address whose
 * requests go to avaliar, announces the wait, arms the single-shot deadline and opens the consent
 * URL carrying the S256 challenge. Every ending (answer, refusal, cancel or timeout) passes
 * through concluir, which stops the timer, ends the wait display and hands the result to
 * FAoConcluir at most once, queued on the event loop.
 */
#include "cloud/autorizacao_navegador.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <utility>

#include "cloud/erro_nuvem.h"
#include "cloud/escuta_retorno.h"

namespace {

// 16 bytes give 22 characters of state and 32 bytes give 43 characters of verifier once
// base64url-encoded without padding.
constexpr int BytesEstado = 16;
constexpr int BytesVerificador = 32;

// The URL-safe alphabet uses '-' and '_' and drops '=', so the text goes into a query without
// escaping.
QString base64Url(const QByteArray& dados) {
  return QString::fromLatin1(
      dados.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

}  // namespace

QString TextoAleatorio(int bytes) {
  QByteArray dados(bytes, Qt::Uninitialized);
  // Fills whole 32-bit words, bytes/4 of them, so every byte is filled only when bytes is a
  // multiple of 4; 16 and 32 are.
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(dados.data()),
                                        bytes / static_cast<int>(sizeof(quint32)));
  return base64Url(dados);
}

QString DesafioPKCE(const QString& verificador) {
  // toLatin1 loses nothing here because the verifier is base64url text.
  return base64Url(QCryptographicHash::hash(verificador.toLatin1(), QCryptographicHash::Sha256));
}

QByteArray FormularioCodificado(const TParametros& parametros) {
  QByteArrayList pares;
  for (const auto& [nome, valor] : parametros)
    pares << QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valor);
  return pares.join('&');
}

TAutorizacaoNavegador::TAutorizacaoNavegador(TPedidoConsentimento pedido, TAoConcluir aoConcluir)
    : FPedido(std::move(pedido)),
      FAoConcluir(std::move(aoConcluir)),
      FEstado(TextoAleatorio(BytesEstado)),
      FVerificador(TextoAleatorio(BytesVerificador)) {
  FPrazo.setSingleShot(true);
  // The deadline ends the flow like a cancel: no code and no failure.
  connect(&FPrazo, &QTimer::timeout, this, [this] { concluir(std::nullopt, nullptr); });
}

TAutorizacaoNavegador::~TAutorizacaoNavegador() {
  // FInteracao is set from iniciar until concluir, so destroying this object mid-wait still closes
  // the window's wait display.
  if (FInteracao) FInteracao->fimEspera();
}

QUrl TAutorizacaoNavegador::enderecoConsentimento(const QString& desafio) const {
  TParametros parametros{{QStringLiteral("client_id"), FPedido.clientId},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("redirect_uri"), FPedido.retorno},
                         {QStringLiteral("state"), FEstado},
                         {QStringLiteral("code_challenge"), desafio},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
  parametros += FPedido.extras;
  QUrl endereco(FPedido.enderecoConsentimento);
  // The query text is already fully percent-encoded, and StrictMode makes QUrl reject invalid
  // encoding rather than repair it.
  endereco.setQuery(QString::fromLatin1(FormularioCodificado(parametros)), QUrl::StrictMode);
  return endereco;
}

void TAutorizacaoNavegador::iniciar(IInteracaoAutorizacao& interacao) {
  // The listener exists before the browser opens, so the redirect cannot arrive with nobody
  // listening.
  FEscuta = std::make_unique<TEscutaRetorno>(
      QUrl(FPedido.retorno), [this](const QUrlQuery& consulta) { return avaliar(consulta); });
  FInteracao = &interacao;
  interacao.aguardando([this] { cancelar(); });
  FPrazo.start(EsperaMs);
  if (!interacao.abrirNavegador(enderecoConsentimento(DesafioPKCE(FVerificador)))) {
    // Stopped so the deadline cannot conclude later. FInteracao stays set, so the destructor still
    // ends the wait display.
    FPrazo.stop();
    throw ENuvem(QStringLiteral("Não foi possível abrir o navegador para a autorização."));
  }
}

void TAutorizacaoNavegador::cancelar() {
  concluir(std::nullopt, nullptr);
}

bool TAutorizacaoNavegador::avaliar(const QUrlQuery& consulta) {
  // Once concluded, FAoConcluir is empty, so later requests return false even with the right
  // state. A request with another state also returns false and the wait goes on.
  if (!FAoConcluir || consulta.queryItemValue(QStringLiteral("state")) != FEstado) return false;
  const QString erro = consulta.queryItemValue(QStringLiteral("error"));
  const QString codigo = consulta.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
  try {
    if (erro == QLatin1String("access_denied"))
      throw ENuvem(QStringLiteral("A autorização foi negada no navegador."));
    if (!erro.isEmpty())
      throw ENuvem(QStringLiteral("O serviço recusou a autorização: %1").arg(erro));
    if (codigo.isEmpty())
      throw ENuvem(QStringLiteral("O navegador voltou sem o código de autorização."));
  } catch (const ENuvem&) {
    // A refusal or a missing code ends the flow with the exception, while the listener is told
    // false.
    concluir(std::nullopt, std::current_exception());
    return false;
  }
  concluir(TCodigoAutorizacao{codigo, FVerificador}, nullptr);
  return true;
}

// Reports once, from the event loop: the listener that brought the answer still has to give the
// browser its page, and the report may end this object.
void TAutorizacaoNavegador::concluir(std::optional<TCodigoAutorizacao> codigo,
                                     std::exception_ptr falha) {
  // A second call returns here because the first took FAoConcluir through the exchange below.
  if (!FAoConcluir) return;
  FPrazo.stop();
  if (FInteracao) FInteracao->fimEspera();
  FInteracao = nullptr;
  // The callback moves into the queued call and FAoConcluir is emptied now, so a timeout or cancel
  // arriving before the event runs finds nothing to report.
  QMetaObject::invokeMethod(
      this,
      [aoConcluir = std::exchange(FAoConcluir, nullptr), codigo = std::move(codigo),
       falha = std::move(falha)] { aoConcluir(codigo, falha); },
      Qt::QueuedConnection);
}
