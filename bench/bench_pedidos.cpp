// The requests a drive costs the clerk: connect, open the client folder, upload a backup (its
// check for a file of that name, the upload, the refresh), copy its link; done twice, as the
// window's use cases make them, against each drive's loopback stand-in, counted by the stand-in.
//   bench_pedidos PASTA_TRABALHO
// The stand-ins' state file (tests/peers/nuvem.sh) comes in TMK_BENCH_NUVEM. The first round
// makes the client folder on an empty drive; the second is the one the session's folder ids and
// listing serve. "antes" is the same sequence counted on the drives before they kept them.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <cstdio>
#include <exception>

#include "bench/autorizacao_bench.h"
#include "bench/medicao.h"
#include "cloud/fabrica_nuvem.h"
#include "net/cliente_http.h"

namespace {

const QString PastaCliente = QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT");
const QString Nome = QStringLiteral("qmrt_backup.fbk");

struct TDrive {
  TZEVCloudDriveFNC tipo;
  const char* nome;
  int antesPrimeira;  // the first round while every folder of the chain was listed
  int antesSegunda;   // the second round before folder ids and the listing were kept
};

// Counted on this same sequence with the drives and window as they were before. The second
// round: a new drive at each connect, the folder chain walked and the folder listed afresh for
// every step. The first: each folder of the chain listed before it was made, and the folder
// listed again after the upload. The goals: half of the second, two thirds of the first.
const TDrive Drives[] = {
    {TZEVCloudDriveFNC::cDropbox, "dropbox", 15, 22},
    {TZEVCloudDriveFNC::cGoogleDrive, "googledrive", 15, 25},
    {TZEVCloudDriveFNC::cOneDrive, "onedrive", 14, 20},
};

class TBancada {
 public:
  explicit TBancada(const QString& trabalho) : FTrabalho(trabalho) {
    const QSettings estado(variavel("TMK_BENCH_NUVEM"), QSettings::IniFormat);
    FEnderecos.dropboxAutorizacao = FEnderecos.dropboxApi = FEnderecos.dropboxConteudo =
        estado.value(QStringLiteral("NUVEM_DROPBOX")).toString();
    FEnderecos.googleAutorizacao = FEnderecos.googleToken = FEnderecos.googleApi =
        estado.value(QStringLiteral("NUVEM_GOOGLE")).toString();
    FEnderecos.microsoftAutorizacao = FEnderecos.microsoftGraph =
        estado.value(QStringLiteral("NUVEM_MICROSOFT")).toString();
    FEnderecos.certificadoCA = estado.value(QStringLiteral("NUVEM_CA")).toString();
    FChave = estado.value(QStringLiteral("NUVEM_CHAVE")).toString();
    FSegredo = estado.value(QStringLiteral("NUVEM_SEGREDO")).toString();
    FArquivo = FTrabalho.filePath(Nome);
    QFile arquivo(FArquivo);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(QByteArray(100000, 'b')) < 0)
      throw std::runtime_error("não foi possível criar o arquivo enviado");
  }

  void medir(const TDrive& drive) {
    std::shared_ptr<IZEVCloudFNC> cloud = CriarCloud(drive.tipo, FEnderecos, FTrabalho.path());
    cloud->SetAppKey(FChave);
    cloud->SetAppSecret(FSegredo);
    cloud->SetPortaCallback(8890);
    ConectarDriveDoBench(*cloud, FEnderecos.certificadoCA);
    const TContas antes = pedidos();
    rodada(*cloud, true);
    const TContas depoisDaPrimeira = pedidos();
    rodada(*cloud, false);
    const qint64 primeira = total(depoisDaPrimeira) - total(antes);
    const qint64 segunda = total(pedidos()) - total(depoisDaPrimeira);
    detalhe(QStringLiteral("%1: primeira rodada %2 pedidos (%3), antes %4; segunda %5, antes %6")
                .arg(QLatin1String(drive.nome))
                .arg(primeira)
                .arg(diferenca(antes, depoisDaPrimeira))
                .arg(drive.antesPrimeira)
                .arg(segunda)
                .arg(drive.antesSegunda));
    const QString sufixo = QLatin1String(drive.nome);
    imprimirFigura(QStringLiteral("cloud_requests_round1_") + sufixo, static_cast<double>(primeira),
                   0, "<=", drive.antesPrimeira * 2 / 3.0, 0);
    imprimirFigura(QStringLiteral("cloud_requests_round2_") + sufixo, static_cast<double>(segunda),
                   0, "<=", drive.antesSegunda / 2.0, 0);
  }

 private:
  // As the controller does: a connect (the drive it keeps is not asked again), the folder opened
  // and listed, the upload's check, upload and refresh, the link.
  void rodada(IZEVCloudFNC& cloud, bool conectar) const {
    if (conectar && !cloud.conectarComTokens())
      throw std::runtime_error("os tokens guardados não serviram");
    cloud.abrirPasta(PastaCliente);
    cloud.listar();
    cloud.abrirPasta(PastaCliente);
    cloud.tamanho(Nome);
    cloud.enviar(FArquivo, Nome);
    cloud.abrirPasta(PastaCliente);
    cloud.listar();
    cloud.linkCompartilhado(Nome);
  }

  // Every request the stand-ins have answered so far, by route.
  using TContas = QJsonObject;
  TContas pedidos() const {
    TPedidoHttp pedido;
    pedido.url = FEnderecos.dropboxApi + QStringLiteral("/_teste");
    const TRespostaHttp resposta = TClienteHttp(FEnderecos.certificadoCA).executar(pedido);
    return QJsonDocument::fromJson(resposta.corpo)
        .object()
        .value(QLatin1String("pedidos"))
        .toObject();
  }
  static qint64 total(const TContas& contas) {
    qint64 soma = 0;
    for (auto conta = contas.begin(); conta != contas.end(); ++conta)
      soma += conta.value().toInteger();
    return soma;
  }
  // "route ×count" for each route asked between the two readings.
  static QString diferenca(const TContas& antes, const TContas& depois) {
    QStringList rotas;
    for (auto conta = depois.begin(); conta != depois.end(); ++conta) {
      const qint64 vezes = conta.value().toInteger() - antes.value(conta.key()).toInteger();
      if (vezes > 0) rotas << QStringLiteral("%1 ×%2").arg(conta.key()).arg(vezes);
    }
    return rotas.join(QStringLiteral(", "));
  }

  QDir FTrabalho;
  TEnderecosNuvem FEnderecos;
  QString FChave;
  QString FSegredo;
  QString FArquivo;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 2) {
    std::fprintf(stderr, "uso: bench_pedidos PASTA_TRABALHO\n");
    return 2;
  }
  try {
    TBancada bancada(argumentos[1]);
    for (const TDrive& drive : Drives) bancada.medir(drive);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_pedidos: %s\n", e.what());
    return 1;
  }
  return 0;
}
