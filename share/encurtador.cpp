/*
 * Shortens a link through an HTTP service whose settings come from the deployment file's
 * ENCURTADOR section. encurtar first rewrites the host marker, then builds the request address and
 * fetches the reply with libcurl through TExecutorCurl. It then takes the link out of the reply's
 * comma-separated items. Any failure, cancellation included, returns the rewritten long link
 * rather than an exception. The reply's size is capped, and every request goes to the diagnostic
 * log.
 */
#include "share/encurtador.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QUrl>
#include <memory>

#include "net/confianca_tls.h"
#include "net/diario_http.h"
#include "net/executor_curl.h"
#include "support/cancelamento.h"
#include "support/diario.h"
#include "support/excecoes.h"

namespace {

// The request in the diagnostic log, its address without the query (the account's key is there).
void anotarNoDiario(CURL* c, const QString& endereco, CURLcode codigo, qint64 ms) {
  long status = 0;
  // status stays 0 when no HTTP response came back. That selects the log line carrying libcurl's
  // error text in place of a status.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  TDiario::escrever(
      "HTTP", status > 0 ? LinhaDiarioHttp("GET", endereco, status, ms, {})
                         : LinhaDiarioHttpSemResposta(
                               "GET", endereco, ms, QString::fromUtf8(curl_easy_strerror(codigo))));
}

const QString Secao = QStringLiteral("ENCURTADOR");
const QString EsquemaPadrao = QStringLiteral("https://");
// Seconds allowed to connect, and then for the whole request.
constexpr long EsperaConexaoS = 30;
constexpr long EsperaTotalS = 60;
// A reply in the expected form is a few hundred bytes.
constexpr qsizetype LimiteResposta = qsizetype{64} * 1024;

// The link sits at this place of the seventh item, followed by three characters of the reply.
constexpr qsizetype ItensEsperados = 8;
constexpr qsizetype ItemDoLink = 6;
constexpr qsizetype InicioDoLink = 14;
constexpr qsizetype MaximoDoTrecho = 100;
constexpr qsizetype SufixoDoLink = 3;

QByteArray codificar(const QString& valor) {
  return QUrl::toPercentEncoding(valor);
}

size_t aoReceber(char* dados, size_t tamanho, size_t quantidade, void* destino) {
  auto* corpo = static_cast<QByteArray*>(destino);
  const size_t total = tamanho * quantidade;
  // Returning less than the size offered makes libcurl stop with a write error, so a reply over 64
  // KiB fails rather than grows.
  if (corpo->size() + static_cast<qsizetype>(total) > LimiteResposta) return 0;
  corpo->append(dados, static_cast<qsizetype>(total));
  return total;
}

// A quoted item from the opening quote at `inicio`; moves `inicio` past the closing quote.
QString itemEntreAspas(const QString& corpo, qsizetype& inicio) {
  QString item;
  qsizetype i = inicio + 1;
  while (i < corpo.size()) {
    // Inside quotes, a doubled quote stands for one quote: "a""b" gives a"b. A quote that is never
    // closed takes the rest of the text.
    if (corpo[i] != u'"') {
      item += corpo[i++];
    } else if (i + 1 < corpo.size() && corpo[i + 1] == u'"') {
      item += u'"';
      i += 2;
    } else {
      ++i;
      break;
    }
  }
  inicio = i;
  return item;
}

// The text from `inicio` up to the next comma; moves `inicio` to that comma (or the end).
QString itemAteVirgula(const QString& corpo, qsizetype& inicio) {
  qsizetype fim = corpo.indexOf(u',', inicio);
  if (fim < 0) fim = corpo.size();
  QString item = corpo.mid(inicio, fim - inicio);
  inicio = fim;
  return item;
}

}  // namespace

TConfiguracaoEncurtador TConfiguracaoEncurtador::daImplantacao(const TImplantacao& implantacao) {
  const auto ler = [&](const char* nome) {
    return implantacao.valor(Secao, QString::fromLatin1(nome));
  };
  // Each key opens the deployment file again, and a missing key gives empty text. An empty Url
  // makes enderecoPedido throw before any network use.
  return {ler("Url"),          ler("Login"),          ler("Chave"),
          ler("MarcadorHost"), ler("SubstitutoHost"), ler("CertificadoCA")};
}

QString ReescreverHost(const QString& link, const QString& marcador, const QString& substituto) {
  // An empty marker leaves the link unchanged; otherwise every case-sensitive occurrence is
  // replaced.
  if (marcador.isEmpty()) return link;
  return QString(link).replace(marcador, substituto, Qt::CaseSensitive);
}

QStringList ItensResposta(const QString& corpo) {
  QStringList itens;
  qsizetype i = 0;
  // Example: a,"b""c",d gives a, b"c and d. Text between a closing quote and the next comma
  // becomes an item of its own.
  while (i < corpo.size()) {
    if (corpo[i] == u'"') {
      itens << itemEntreAspas(corpo, i);
      if (i < corpo.size() && corpo[i] != u',') itens << itemAteVirgula(corpo, i);
    } else {
      itens << itemAteVirgula(corpo, i);
    }
    // A comma as the last character still ends an item, so "a," gives a and an empty item.
    if (i == corpo.size() - 1) itens << QString();
    ++i;
  }
  return itens;
}

QString LinkDaResposta(const QString& corpo) {
  const QStringList itens = ItensResposta(corpo);
  // Any count other than eight means a reply of another form, and empty text is returned.
  if (itens.size() != ItensEsperados) return {};
  // Example: an item of 30 characters keeps characters 14 to 29, then drops the last 3 of them,
  // leaving 13.
  QString link = itens[ItemDoLink].mid(InicioDoLink, MaximoDoTrecho);
  link.chop(SufixoDoLink);
  return link;
}

TEncurtador::TEncurtador(TConfiguracaoEncurtador configuracao)
    : FConfiguracao(std::move(configuracao)) {}

QString TEncurtador::encurtar(const QString& link,
                              const TCancelamento* cancelamento) const noexcept {
  // This rewritten link is also what every failure returns.
  QString longo = ReescreverHost(link, FConfiguracao.marcadorHost, FConfiguracao.substitutoHost);
  try {
    const QString curto = LinkDaResposta(pedir(enderecoPedido(longo), cancelamento));
    // A reply too short to hold a link is a failure too: an empty link helps nobody.
    return curto.isEmpty() ? longo : curto;
  } catch (...) {
    // Because the method is noexcept, every exception, ECancelado included, ends here as the long
    // link.
    return longo;
  }
}

QString TEncurtador::enderecoPedido(const QString& link) const {
  QString base = FConfiguracao.url.trimmed();
  if (base.isEmpty()) throw Exception(QStringLiteral("Encurtador não configurado."));
  if (!base.contains(QStringLiteral("://"))) base.prepend(EsquemaPadrao);
  while (base.endsWith(u'/')) base.chop(1);
  // The link, login and key are percent-encoded, so an & or = inside them cannot split the query.
  return base + QStringLiteral("/shorten?version=2.0.1&longUrl=") + codificar(link) +
         QStringLiteral("&login=") + codificar(FConfiguracao.login) + QStringLiteral("&apiKey=") +
         codificar(FConfiguracao.chave);
}

QString TEncurtador::pedir(const QString& endereco, const TCancelamento* cancelamento) const {
  TExecutorCurl executor;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) throw Exception(QStringLiteral("libcurl indisponível."));
  TConfiancaTLS confianca(FConfiguracao.certificadoCA);
  QByteArray corpo;
  const QByteArray url = endereco.toUtf8();
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.constData());
  // This transfer may use only HTTP and HTTPS.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters off the main thread.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A status of 400 or above becomes a libcurl error, so an error page is never parsed as a reply.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, EsperaConexaoS);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, EsperaTotalS);
  confianca.aplicar(c);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, aoReceber);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &corpo);
  QElapsedTimer tempo;
  tempo.start();
  const TResultadoCurl resultado = executor.executar(c, cancelamento);
  // The request is logged before the result is checked, so a cancelled or failed request still
  // leaves a line.
  anotarNoDiario(c, endereco, resultado.codigo, tempo.elapsed());
  // Cancellation is checked before the libcurl code, so it surfaces as ECancelado whatever code
  // the stop produced.
  if (resultado.cancelado) throw ECancelado();
  if (resultado.codigo != CURLE_OK)
    throw Exception(QString::fromUtf8(curl_easy_strerror(resultado.codigo)));
  return QString::fromUtf8(corpo);
}
