// Upload and download of one big file through a drive (Dropbox) to its loopback stand-in,
// against the curl CLI sending the same bytes in the same parts to the same stand-in.
//   bench_nuvem ARQUIVO PASTA_TRABALHO RODADAS
// The stand-in's state file (tests/peers/nuvem.sh) comes in TMK_BENCH_NUVEM.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <cstdio>
#include <exception>
#include <functional>

#include "bench/autorizacao_bench.h"
#include "bench/medicao.h"
#include "cloud/dropbox.h"
#include "settings/arquivo_ini.h"

namespace {

// The peak resident memory while a transfer runs, sampled at each step of its progress.
class TAmostraMemoria : public IAcompanhamento {
 public:
  // Nothing in this bench ever sets the cancellation; it is only handed out, so every transfer
  // runs to its end.
  const TCancelamento& cancelamento() const override { return FCancelamento; }
  void registrar(const QString&) override {}
  void transferenciaIniciada(TSentido, qint64) override {}
  // Each progress step reads the current resident size and keeps the largest seen, so the peak is
  // only as fine as the steps: a spike between two steps goes unrecorded.
  void transferenciaAvancou(TSentido, qint64) override {
    FPicoKb = qMax(FPicoKb, memoriaKb("VmRSS"));
  }
  void transferenciaTerminada(TSentido) override {}
  // Public so a round can set it to the resident size just before its transfer; the growth is then
  // this peak minus that starting value.
  qint64 FPicoKb = 0;

 private:
  TCancelamento FCancelamento;
};

// One time per round for each side, in the order the rounds ran.
struct TMedida {
  QList<double> nosso;
  QList<double> curl;
};

class TBancada {
 public:
  TBancada(QString arquivo, const QString& trabalho)
      : FArquivo(std::move(arquivo)), FTrabalho(trabalho), FTamanho(QFileInfo(FArquivo).size()) {
    const QSettings estado(variavel("TMK_BENCH_NUVEM"), QSettings::IniFormat);
    FEnderecos.dropboxAutorizacao = FEnderecos.dropboxApi = FEnderecos.dropboxConteudo =
        estado.value(QStringLiteral("NUVEM_DROPBOX")).toString();
    FEnderecos.certificadoCA = estado.value(QStringLiteral("NUVEM_CA")).toString();
    const QString tokens = FTrabalho.filePath(QStringLiteral("TamaskelCloudDB.tc"));
    FCloud = std::make_unique<TZEVCloudDropbox>(FEnderecos, tokens);
    FCloud->SetAppKey(estado.value(QStringLiteral("NUVEM_CHAVE")).toString());
    FCloud->SetAppSecret(estado.value(QStringLiteral("NUVEM_SEGREDO")).toString());
    FCloud->SetPortaCallback(8889);
    ConectarDriveDoBench(*FCloud, FEnderecos.certificadoCA);
    // Read only after the connect, from the same file the drive was given as its token store, so
    // curl sends the very token the drive uses.
    FToken = TArquivoIni(tokens).lerTexto(QStringLiteral("TOKENS"), QStringLiteral("TokenAcesso"));
    // From here on every transfer of FCloud reports to FMemoria, which is what feeds the peak
    // sampling.
    FCloud->setAcompanhamento(&FMemoria);
    FCloud->abrirPasta(QStringLiteral("/"));
    partir();
  }

  // Both uploads come before both downloads, because each download fetches the copy its own side
  // uploaded earlier in this same round.
  void rodada(int indice) {
    const auto nosso = [&] {
      const qint64 antes = memoriaKb("VmRSS");
      // Resetting the peak to the current size makes the growth belong to this transfer alone,
      // e.g. 120000 kB before and a peak of 151000 kB give 31000 / 1024 ≈ 30.3 MB.
      FMemoria.FPicoKb = antes;
      FEnvio.nosso << segundos([&] { FCloud->enviar(FArquivo, QStringLiteral("nosso.bin")); });
      // Only the largest growth over every round and both directions is kept.
      FCrescimentoMb = qMax(FCrescimentoMb, static_cast<double>(FMemoria.FPicoKb - antes) / 1024.0);
    };
    const auto curl = [&] { FEnvio.curl << enviarComCurl(QStringLiteral("/curl.bin")); };
    rodadaAlternada(indice, nosso, curl);

    // Both downloads write this one path; each copy is checked against the source size and removed
    // before the other side runs.
    const QString baixado = FTrabalho.filePath(QStringLiteral("baixado.bin"));
    const auto baixarNosso = [&] {
      const qint64 antes = memoriaKb("VmRSS");
      FMemoria.FPicoKb = antes;
      FRecepcao.nosso << segundos([&] { FCloud->baixar(QStringLiteral("nosso.bin"), baixado); });
      FCrescimentoMb = qMax(FCrescimentoMb, static_cast<double>(FMemoria.FPicoKb - antes) / 1024.0);
      conferirEApagar(baixado, FTamanho);
    };
    const auto baixarCurl = [&] {
      // Downloads /curl.bin, the copy curl uploaded earlier in this round.
      FRecepcao.curl << rodarCurl(
          {QStringLiteral("-o"), baixado, QStringLiteral("-X"), QStringLiteral("POST"),
           FEnderecos.dropboxConteudo + QStringLiteral("/2/files/download"), QStringLiteral("-H"),
           QStringLiteral("Dropbox-API-Arg: {\"path\":\"/curl.bin\"}")});
      conferirEApagar(baixado, FTamanho);
    };
    rodadaAlternada(indice, baixarNosso, baixarCurl);
  }

  void imprimir() const {
    // Both time figures take 1.1 as their limit against curl; the memory figure must stay below 50
    // MB.
    imprimirRazao("cloud_upload_time_ratio", FEnvio.nosso, QStringLiteral("curl"), FEnvio.curl,
                  1.1);
    imprimirRazao("cloud_download_time_ratio", FRecepcao.nosso, QStringLiteral("curl"),
                  FRecepcao.curl, 1.1);
    // One growth over the whole run: no rounds to spread.
    imprimirFigura("cloud_rss_growth_mb", FCrescimentoMb, 1, "<", 50, 0);
  }

 private:
  // The parts curl sends, cut once beforehand: the same bytes in the same sizes.
  void partir() {
    QFile origem(FArquivo);
    if (!origem.open(QIODevice::ReadOnly)) throw std::runtime_error("arquivo ilegível");
    // Reads at most TamanhoParte bytes per part until the end, so only the last part can be
    // shorter: a file of 2.5 parts gives three files, the last half-size; an empty file gives
    // none.
    for (int numero = 0; !origem.atEnd(); ++numero) {
      QFile parte(FTrabalho.filePath(QStringLiteral("parte_%1").arg(numero)));
      if (!parte.open(QIODevice::WriteOnly) ||
          parte.write(origem.read(TZEVCloudDropbox::TamanhoParte)) < 0)
        throw std::runtime_error("não foi possível gravar as partes");
      FPartes << parte.fileName();
    }
  }

  // One request of a curl config: its own trust, token and failure on an error status.
  QByteArray bloco(const QString& rota, const QString& argumento, const QString& corpo) const {
    QString argumentoCitado = argumento;
    // The JSON goes inside a double-quoted config value, so its own quotes must be escaped.
    argumentoCitado.replace(u'"', QLatin1String("\\\""));
    QString texto =
        QStringLiteral(
            "url = \"%1/2/%2\"\nrequest = POST\ncacert = \"%3\"\nfail\n"
            "output = /dev/null\nheader = \"Content-Type: application/octet-stream\"\n"
            "header = \"Dropbox-API-Arg: %4\"\n")
            .arg(FEnderecos.dropboxConteudo, rota, FEnderecos.certificadoCA, argumentoCitado);
    // Only append blocks carry a body; the finish block passes an empty one and gets no
    // upload-file line.
    if (!corpo.isEmpty()) texto += QStringLiteral("upload-file = \"%1\"\n").arg(corpo);
    return texto.toUtf8() + "header = \"Authorization: Bearer " + FToken.toUtf8() + "\"\n";
  }

  // The session's start, then one curl process for every part at its offset and the finish, as
  // the provider sends them.
  double enviarComCurl(const QString& caminho) {
    // The start request is a separate curl run; its output is parsed for the session_id that every
    // later block names.
    QByteArray resposta;
    double tempo =
        rodarCurl({QStringLiteral("-X"), QStringLiteral("POST"),
                   FEnderecos.dropboxConteudo + QStringLiteral("/2/files/upload_session/start"),
                   QStringLiteral("-H"), QStringLiteral("Dropbox-API-Arg: {\"close\":false}"),
                   QStringLiteral("-H"), QStringLiteral("Content-Type: application/octet-stream")},
                  &resposta);
    const QString sessao =
        QJsonDocument::fromJson(resposta).object().value(QLatin1String("session_id")).toString();
    QByteArrayList blocos;
    qint64 deslocamento = 0;
    for (const QString& parte : FPartes) {
      blocos << bloco(QStringLiteral("files/upload_session/append_v2"),
                      QStringLiteral("{\"cursor\":{\"session_id\":\"%1\",\"offset\":%2},"
                                     "\"close\":false}")
                          .arg(sessao)
                          .arg(deslocamento),
                      parte);
      // The offset grows by each part's real file size, so with parts P, P and P/2 the appends
      // carry 0, P and 2P and the finish carries 2.5P.
      deslocamento += QFileInfo(parte).size();
    }
    blocos << bloco(QStringLiteral("files/upload_session/finish"),
                    QStringLiteral("{\"cursor\":{\"session_id\":\"%1\",\"offset\":%2},"
                                   "\"commit\":{\"path\":\"%3\",\"mode\":\"overwrite\"}}")
                        .arg(sessao)
                        .arg(deslocamento)
                        .arg(caminho),
                    QString());
    // Every append block and the finish, joined by "next" lines, go as one config on standard
    // input to a single curl run; its time is added to the start request's.
    tempo += rodarPeer(QStringLiteral("curl"),
                       {QStringLiteral("-sS"), QStringLiteral("-K"), QStringLiteral("-")},
                       blocos.join("next\n"));
    return tempo;
  }

  double rodarCurl(QStringList argumentos, QByteArray* saida = nullptr) const {
    argumentos << QStringLiteral("-sSf") << QStringLiteral("--cacert") << FEnderecos.certificadoCA
               << QStringLiteral("-K") << QStringLiteral("-");
    return rodarPeer(QStringLiteral("curl"), argumentos,
                     "header = \"Authorization: Bearer " + FToken.toUtf8() + "\"\n", saida);
  }

  QString FArquivo;
  QDir FTrabalho;
  qint64 FTamanho;
  TEnderecosNuvem FEnderecos;
  std::unique_ptr<TZEVCloudDropbox> FCloud;
  QString FToken;
  QStringList FPartes;
  TAmostraMemoria FMemoria;
  TMedida FEnvio;
  TMedida FRecepcao;
  double FCrescimentoMb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 4) {
    std::fprintf(stderr, "uso: bench_nuvem ARQUIVO PASTA_TRABALHO RODADAS\n");
    return 2;
  }
  try {
    // Construction connects and cuts the parts, so a bad state file, a failed connect or an
    // unreadable file fails before any round.
    TBancada bancada(argumentos[1], argumentos[2]);
    // Zero, a negative number or text all give one round.
    const int rodadas = qMax(1, argumentos[3].toInt());
    for (int i = 0; i < rodadas; ++i) bancada.rodada(i);
    bancada.imprimir();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_nuvem: %s\n", e.what());
    return 1;
  }
  return 0;
}
