/*
 * Starts the cloud service peer as a python3 process in a temporary folder, waits for it to
 * publish its ports and builds HTTPS addresses from them; controlar and estado use its /_teste
 * endpoint on the Dropbox port. TNavegadorTeste fetches a page with libcurl on a worker thread,
 * following redirects.
 */
#include "comum/nuvem_teste.h"

#include <curl/curl.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSettings>
#include <QTcpServer>
#include <QThread>
#include <stdexcept>

#include "comum/estado_peer.h"
#include "net/cliente_http.h"

namespace {

constexpr int EsperaInicioMs = 20000;

}  // namespace

TNuvemTeste::TNuvemTeste() {
  const TEstadoPeer estado("nuvem", "serviços de nuvem de teste não iniciados");
  chave = estado.texto("NUVEM_CHAVE");
  segredo = estado.texto("NUVEM_SEGREDO");
  certificadoCA = estado.texto("NUVEM_CA");
  const QString servidor = estado.texto("NUVEM_SERVIDOR");
  const QString tls = estado.texto("NUVEM_TLS");
  if (chave.isEmpty() || segredo.isEmpty() || certificadoCA.isEmpty() || servidor.isEmpty() ||
      tls.isEmpty())
    estado.incompleto();
  // The peer's tls folder is linked into the temporary folder, which the script receives as its
  // second argument.
  if (!FPasta.isValid() || !QFile::link(tls, FPasta.filePath(QStringLiteral("tls"))))
    throw std::runtime_error("sem pasta para o serviço de nuvem de teste");
  QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
  ambiente.insert(QStringLiteral("NUVEM_CHAVE"), chave);
  ambiente.insert(QStringLiteral("NUVEM_SEGREDO"), segredo);
  ambiente.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
  FServidor.setProcessEnvironment(ambiente);
  FServidor.setProcessChannelMode(QProcess::MergedChannels);
  // Standard output and error both land in servidor.log, named in the error raised when startup
  // fails.
  FServidor.setStandardOutputFile(FPasta.filePath(QStringLiteral("servidor.log")));
  FServidor.start(QStringLiteral("/usr/bin/python3"), {servidor, FPasta.path()});
  QElapsedTimer relogio;
  relogio.start();
  // Written whole (renamed into place) once every service listens.
  const QString arquivoPortas = FPasta.filePath(QStringLiteral("portas"));
  // Polls every 20 ms; it gives up after 20 s or as soon as the process has exited.
  while (!QFileInfo::exists(arquivoPortas)) {
    if (FServidor.state() == QProcess::NotRunning || relogio.elapsed() > EsperaInicioMs)
      throw std::runtime_error("o serviço de nuvem de teste não iniciou: veja " +
                               FPasta.filePath(QStringLiteral("servidor.log")).toStdString());
    QThread::msleep(20);
  }
  const QSettings portas(arquivoPortas, QSettings::IniFormat);
  const auto endereco = [&](const char* chavePorta) {
    return QStringLiteral("https://localhost:%1")
        .arg(portas.value(QLatin1String(chavePorta)).toInt());
  };
  dropbox = endereco("NUVEM_PORTA_DROPBOX");
  google = endereco("NUVEM_PORTA_GOOGLE");
  microsoft = endereco("NUVEM_PORTA_MICROSOFT");
}

TNuvemTeste::~TNuvemTeste() {
  FServidor.kill();
  FServidor.waitForFinished();
}

int PortaLivre() {
  QTcpServer servidor;
  // With no port given the system picks a free one; the server is destroyed on return, releasing
  // the port.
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
  // No method is set, so the request uses TPedidoHttp's default; a body that is not a JSON object
  // yields an empty object.
  return QJsonDocument::fromJson(TClienteHttp(certificadoCA).executar(pedido).corpo).object();
}

qint64 TNuvemTeste::totalPedidos() const {
  const QJsonObject contas = estado().value(QLatin1String("pedidos")).toObject();
  qint64 total = 0;
  // Sums every count under "pedidos": {"a": 2, "b": 3} gives 5; a missing key gives 0.
  for (auto conta = contas.begin(); conta != contas.end(); ++conta)
    total += conta.value().toInteger();
  return total;
}

namespace {

size_t guardar(char* dados, size_t tamanho, size_t quantos, void* destino) {
  // libcurl write callback: appends the chunk to the std::string given as CURLOPT_WRITEDATA and
  // returns its full size, which tells libcurl the chunk was taken.
  static_cast<std::string*>(destino)->append(dados, tamanho * quantos);
  return tamanho * quantos;
}

}  // namespace

void TNavegadorTeste::abrir(const QUrl& endereco) {
  // Joins any earlier fetch first: assigning to a joinable std::thread would call std::terminate,
  // and the previous fetch still writes FPagina.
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
  // Joining before reading FPagina ensures the worker has finished writing it; with no fetch
  // pending, the last page is returned again.
  if (FTarefa.joinable()) FTarefa.join();
  return QString::fromStdString(FPagina);
}
