#include "comum/nuvem_teste.h"

#include <curl/curl.h>

#include <QJsonDocument>
#include <QTcpServer>
#include <stdexcept>

#include "comum/estado_peer.h"
#include "net/cliente_http.h"

TNuvemTeste::TNuvemTeste() {
  const TEstadoPeer estado("nuvem", "serviços de nuvem de teste não iniciados");
  dropbox = estado.texto("NUVEM_DROPBOX");
  google = estado.texto("NUVEM_GOOGLE");
  microsoft = estado.texto("NUVEM_MICROSOFT");
  chave = estado.texto("NUVEM_CHAVE");
  segredo = estado.texto("NUVEM_SEGREDO");
  certificadoCA = estado.texto("NUVEM_CA");
  if (dropbox.isEmpty() || google.isEmpty() || microsoft.isEmpty() || chave.isEmpty() ||
      segredo.isEmpty() || certificadoCA.isEmpty())
    estado.incompleto();
}

int PortaLivre() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return servidor.serverPort();
}

TEnderecosNuvem TNuvemTeste::enderecos() const {
  TEnderecosNuvem enderecos;
  enderecos.dropboxAutorizacao = enderecos.dropboxApi = enderecos.dropboxConteudo = dropbox;
  enderecos.googleAutorizacao = enderecos.googleToken = enderecos.googleApi = google;
  enderecos.microsoftAutorizacao = enderecos.microsoftGraph = microsoft;
  enderecos.certificadoCA = certificadoCA;
  // OneDrive's return port is fixed by the deployment: the tests take one nobody holds now.
  enderecos.microsoftPortaRetorno = PortaLivre();
  return enderecos;
}

void TNuvemTeste::controlar(const QJsonObject& ordem) const {
  TPedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = dropbox + QStringLiteral("/_teste");
  pedido.corpo = QJsonDocument(ordem).toJson(QJsonDocument::Compact);
  if (TClienteHttp(certificadoCA).executar(pedido).status != 200)
    throw std::runtime_error("o serviço de nuvem de teste recusou a ordem");
}

QJsonObject TNuvemTeste::estado() const {
  TPedidoHttp pedido;
  pedido.url = dropbox + QStringLiteral("/_teste");
  return QJsonDocument::fromJson(TClienteHttp(certificadoCA).executar(pedido).corpo).object();
}

qint64 TNuvemTeste::totalPedidos() const {
  const QJsonObject contas = estado().value(QLatin1String("pedidos")).toObject();
  qint64 total = 0;
  for (auto conta = contas.begin(); conta != contas.end(); ++conta)
    total += conta.value().toInteger();
  return total;
}

void TNuvemTeste::esvaziar() const {
  controlar({{QStringLiteral("esvaziar"), true}});
}

namespace {

size_t guardar(char* dados, size_t tamanho, size_t quantos, void* destino) {
  static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
  return tamanho * quantos;
}

}  // namespace

void TNavegadorTeste::abrir(const QUrl& endereco) {
  esperar();
  ++FAberturas;
  FPagina.clear();
  FPronta = false;
  FTarefa = std::thread([this, url = endereco.toString(QUrl::FullyEncoded).toStdString(),
                         ca = FCertificadoCA.toStdString()] {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, guardar);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &FPagina);
    curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    FPronta = true;
  });
}

QString TNavegadorTeste::esperar() {
  if (FTarefa.joinable()) FTarefa.join();
  return QString::fromStdString(FPagina);
}
