#include "cloud/autorizacao_navegador.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>
#include <exception>

#include "cloud/erro_nuvem.h"
#include "cloud/escuta_retorno.h"

namespace {

constexpr int BytesEstado = 16;
constexpr int BytesVerificador = 32;

QString base64Url(const QByteArray& dados) {
  return QString::fromLatin1(
      dados.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Hides the wait notice on every path out.
class TAvisoEspera {
 public:
  TAvisoEspera(IInteracaoAutorizacao& interacao, const std::function<void()>& desistir)
      : FInteracao(interacao) {
    FInteracao.aguardando(desistir);
  }
  ~TAvisoEspera() { FInteracao.fimEspera(); }
  TAvisoEspera(const TAvisoEspera&) = delete;
  TAvisoEspera& operator=(const TAvisoEspera&) = delete;

 private:
  IInteracaoAutorizacao& FInteracao;
};

}  // namespace

QString TextoAleatorio(int bytes) {
  QByteArray dados(bytes, Qt::Uninitialized);
  QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(dados.data()),
                                        bytes / static_cast<int>(sizeof(quint32)));
  return base64Url(dados);
}

QString DesafioPKCE(const QString& verificador) {
  return base64Url(QCryptographicHash::hash(verificador.toLatin1(), QCryptographicHash::Sha256));
}

QByteArray FormularioCodificado(const TParametros& parametros) {
  QByteArrayList pares;
  for (const auto& [nome, valor] : parametros)
    pares << QUrl::toPercentEncoding(nome) + '=' + QUrl::toPercentEncoding(valor);
  return pares.join('&');
}

QUrl TAutorizacaoNavegador::enderecoConsentimento(const QString& estado,
                                                  const QString& desafio) const {
  TParametros parametros{{QStringLiteral("client_id"), FPedido.clientId},
                         {QStringLiteral("response_type"), QStringLiteral("code")},
                         {QStringLiteral("redirect_uri"), FPedido.retorno},
                         {QStringLiteral("state"), estado},
                         {QStringLiteral("code_challenge"), desafio},
                         {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
  parametros += FPedido.extras;
  QUrl endereco(FPedido.enderecoConsentimento);
  endereco.setQuery(QString::fromLatin1(FormularioCodificado(parametros)), QUrl::StrictMode);
  return endereco;
}

std::optional<TCodigoAutorizacao> TAutorizacaoNavegador::aguardarConexao(
    IInteracaoAutorizacao& interacao) const {
  const QString estado = TextoAleatorio(BytesEstado);
  const QString verificador = TextoAleatorio(BytesVerificador);
  QEventLoop laco;
  std::optional<TCodigoAutorizacao> codigo;
  std::exception_ptr falha;
  const TEscutaRetorno escuta(QUrl(FPedido.retorno), [&](const QUrlQuery& consulta) {
    try {
      if (consulta.queryItemValue(QStringLiteral("state")) != estado)
        throw ENuvem(QStringLiteral(
            "A resposta recebida do navegador não corresponde a este pedido de autorização."));
      const QString erro = consulta.queryItemValue(QStringLiteral("error"));
      if (erro == QLatin1String("access_denied"))
        throw ENuvem(QStringLiteral("A autorização foi negada no navegador."));
      if (!erro.isEmpty())
        throw ENuvem(QStringLiteral("O serviço recusou a autorização: %1").arg(erro));
      const QString valor = consulta.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
      if (valor.isEmpty())
        throw ENuvem(QStringLiteral("O navegador voltou sem o código de autorização."));
      codigo = TCodigoAutorizacao{valor, verificador};
    } catch (...) {
      falha = std::current_exception();
    }
    laco.quit();
    return !falha;
  });
  const TAvisoEspera aviso(interacao, [&laco] { laco.quit(); });
  if (!interacao.abrirNavegador(enderecoConsentimento(estado, DesafioPKCE(verificador))))
    throw ENuvem(QStringLiteral("Não foi possível abrir o navegador para a autorização."));
  QTimer prazo;
  prazo.setSingleShot(true);
  QObject::connect(&prazo, &QTimer::timeout, &laco, &QEventLoop::quit);
  prazo.start(EsperaMs);
  if (!codigo && !falha) laco.exec();
  if (falha) std::rethrow_exception(falha);
  return codigo;
}
