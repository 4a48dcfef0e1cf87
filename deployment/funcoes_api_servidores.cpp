// TZEVFuncoesAPI: the maker's hosts and sites, named by the deployment file.
#include <QTcpSocket>
#include <QUrl>

#include "net/cliente_http.h"
#include "net/endereco_servidor.h"
#include "settings/implantacao.h"
#include "support/chamada_plataforma.h"
#include "support/funcoes_api.h"
#include "support/plataforma/sistema.h"

namespace {

constexpr int EsperaHostMs = 1000;
// Neither the site probe nor the connection check may hold the caller for long.
constexpr int EsperaSiteMs = 3000;
constexpr int EsperaSiteS = EsperaSiteMs / 1000;
constexpr quint16 PortaPrincipal = 8443;
constexpr quint16 PortaAlternativa = 5665;

// The last of the maker's hosts found reachable; empty until a search, and after one that failed.
QString gHostOnline;

bool conecta(const QString& host, quint16 porta, int esperaMs) {
  if (host.isEmpty() || porta == 0) return false;
  QTcpSocket soquete;
  soquete.connectToHost(host, porta);
  const bool conectou = soquete.waitForConnected(esperaMs);
  soquete.abort();
  return conectou;
}

// Only the host of a "host[:port]" value: the probe's ports are its own.
QString hostDe(const TImplantacao& implantacao, const QString& secao, const QString& chave) {
  return EnderecoServidor(implantacao.valor(secao, chave), PortaAlternativa).host;
}

QString siteDownload(const TImplantacao& implantacao) {
  return implantacao.exigir(QStringLiteral("WEB"), QStringLiteral("UrlSiteDownload"));
}

}  // namespace

QString TZEVFuncoesAPI::GetIPTamaskelOnline(const TImplantacao& implantacao) {
  const QString ftp = QStringLiteral("FTP");
  const QString web = QStringLiteral("WEB");
  if (gHostOnline.isEmpty()) gHostOnline = hostDe(implantacao, ftp, QStringLiteral("Host"));
  const struct {
    QString host;
    quint16 porta;
  } tentativas[] = {
      {gHostOnline, PortaPrincipal},
      {gHostOnline, PortaAlternativa},
      {hostDe(implantacao, ftp, QStringLiteral("HostAlternativo")), PortaAlternativa},
      {hostDe(implantacao, web, QStringLiteral("IPFixo1")), PortaAlternativa},
      {hostDe(implantacao, web, QStringLiteral("IPFixo2")), PortaAlternativa},
  };
  for (const auto& tentativa : tentativas) {
    gHostOnline = tentativa.host;
    if (conecta(tentativa.host, tentativa.porta, EsperaHostMs)) return gHostOnline;
  }
  gHostOnline.clear();
  return {};
}

bool TZEVFuncoesAPI::HasInternetConnection(const TImplantacao& implantacao, const QString& url) {
  if (!navegadorCompativelSO()) return true;
  const QUrl endereco(url.isEmpty() ? siteDownload(implantacao) : url);
  const int portaPadrao =
      endereco.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) ? 80 : 443;
  return NaPlataforma([] { return plataforma::conectadoARede(); }) &&
         conecta(endereco.host(), static_cast<quint16>(endereco.port(portaPadrao)), EsperaSiteMs);
}

QString TZEVFuncoesAPI::urlSite(const TImplantacao& implantacao, TZEVDownloadServidor servidor) {
  if (servidor == tamaskel_Principal) {
    QString principal = siteDownload(implantacao);
    if (testarConexao(principal)) return principal;
  }
  return implantacao.exigir(QStringLiteral("WEB"), QStringLiteral("UrlSiteAlternativo"));
}

// One GET through the program's HTTP client, on the caller's thread.
bool TZEVFuncoesAPI::testarConexao(const QString& url) {
  const QUrl endereco(url + QStringLiteral("/ZEV/versao/Download.csv"));
  if (!endereco.isValid() || endereco.host().isEmpty()) return false;
  TPedidoHttp pedido;
  pedido.url = endereco.toString();
  pedido.tempoMaximoS = EsperaSiteS;
  try {
    return TClienteHttp(QString()).executar(pedido).sucesso();
  } catch (const Exception&) {
    return false;
  }
}
