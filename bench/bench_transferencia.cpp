// Upload and download of one big file: TClienteFTP against the curl CLI on the same server.
//   bench_transferencia ARQUIVO PASTA_SERVIDOR PASTA_LOCAL RODADAS ROTULO
// ARQUIVO lies in PASTA_SERVIDOR (the server's root) and is uploaded from there too; the server
// and its login come in TMK_BENCH_PORTA, TMK_BENCH_USUARIO and TMK_BENCH_SENHA. With TMK_BENCH_CA
// (the CA file the server's "localhost" certificate chains to) both sides require explicit TLS,
// as the maker's server does ("ftps_" figures); without it the server must not offer TLS: our
// session would take it, curl would not ("ftp_" figures). Figure names end in "_ROTULO" (the
// server and the size, e.g. "vsftpd_64mib").
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <exception>
#include <functional>

#include "bench/medicao.h"
#include "transfer/cliente_ftp.h"

namespace {

// What the window's progress does with work events (an integer percentage), plus a sample of
// the resident memory whenever that percentage moves.
class TProgresso : public IAcompanhamento {
 public:
  explicit TProgresso(qint64 tamanho) : FTamanho(tamanho) {}

  const TCancelamento& cancelamento() const override { return FCancelamento; }
  void registrar(const QString&) override {}
  void transferenciaIniciada(TSentido, qint64 esperado) override {
    FTotal = esperado > 0 ? esperado : FTamanho;
    FPercentual = -1;
  }
  void transferenciaAvancou(TSentido, qint64 contagem) override {
    const int percentual = FTotal > 0 ? static_cast<int>(contagem * 100 / FTotal) : 100;
    if (percentual == FPercentual) return;
    FPercentual = percentual;
    FPicoKb = qMax(FPicoKb, memoriaKb("VmRSS"));
  }
  void transferenciaTerminada(TSentido) override {}

  qint64 FPicoKb = 0;

 private:
  TCancelamento FCancelamento;
  qint64 FTamanho;
  qint64 FTotal = 0;
  int FPercentual = -1;
};

struct TMedida {
  QList<double> nosso;
  QList<double> curl;
  QList<double> crescimentoMb;  // one a run
};

class TBancada {
 public:
  TBancada(QString arquivo, QString pastaServidor, QString pastaLocal, QString rotulo)
      : FArquivo(std::move(arquivo)),
        FPastaServidor(std::move(pastaServidor)),
        FPastaLocal(std::move(pastaLocal)),
        FRotulo(std::move(rotulo)),
        FTamanho(QFileInfo(FArquivo).size()) {
    FSessao.porta = variavel("TMK_BENCH_PORTA").toInt();
    FSessao.usuario = variavel("TMK_BENCH_USUARIO");
    FSessao.senha = variavel("TMK_BENCH_SENHA");
    FSessao.certificadoCA = qEnvironmentVariable("TMK_BENCH_CA");
    FConfigCurl = configCurl(FSessao.usuario, FSessao.senha);
    if (FSessao.certificadoCA.isEmpty()) {
      FSessao.host = QStringLiteral("127.0.0.1");
    } else {
      FSessao.host = QStringLiteral("localhost");
      FSessao.tls = TModoTLS::Explicito;
      FProtocolo = QStringLiteral("ftps");
      FArgumentosTLS = {QStringLiteral("--ssl-reqd"), QStringLiteral("--cacert"),
                        FSessao.certificadoCA};
    }
    FUrl = QStringLiteral("ftp://%1:%2/").arg(FSessao.host).arg(FSessao.porta);
  }

  void rodada(int indice) {
    const QString nome = QFileInfo(FArquivo).fileName();
    const QString enviadoNosso = QStringLiteral("enviado_nosso.bin");
    const QString enviadoCurl = QStringLiteral("enviado_curl.bin");
    const QString baixadoNosso = QDir(FPastaLocal).filePath(QStringLiteral("baixado_nosso.bin"));
    const QString baixadoCurl = QDir(FPastaLocal).filePath(QStringLiteral("baixado_curl.bin"));

    // Each copy goes as soon as it is checked, so the next transfer does not meet its writeback.
    rodadaAlternada(
        indice,
        [&] {
          medirNosso(FEnvio, [&](TClienteFTP& c) { c.enviar(FArquivo, enviadoNosso); });
          conferirEApagar(QDir(FPastaServidor).filePath(enviadoNosso), FTamanho);
        },
        [&] {
          medirCurl(FEnvio, {QStringLiteral("-T"), FArquivo, FUrl + enviadoCurl});
          conferirEApagar(QDir(FPastaServidor).filePath(enviadoCurl), FTamanho);
        });

    rodadaAlternada(
        indice,
        [&] {
          medirNosso(FRecepcao, [&](TClienteFTP& c) { c.baixar(nome, baixadoNosso); });
          conferirEApagar(baixadoNosso, FTamanho);
        },
        [&] {
          medirCurl(FRecepcao, {QStringLiteral("-o"), baixadoCurl, FUrl + nome});
          conferirEApagar(baixadoCurl, FTamanho);
        });
  }

  // Forgets what was measured so far.
  void descartar() {
    FEnvio = {};
    FRecepcao = {};
  }

  void imprimir() const {
    imprimirMedida(QStringLiteral("upload"), FEnvio);
    imprimirMedida(QStringLiteral("download"), FRecepcao);
  }

 private:
  // The time ratio, and the largest memory growth of our runs.
  void imprimirMedida(const QString& sentido, const TMedida& medida) const {
    const QString sufixo = u'_' + FRotulo;
    imprimirRazao(QStringLiteral("%1_%2_time_ratio").arg(FProtocolo, sentido) + sufixo,
                  medida.nosso, QStringLiteral("curl"), medida.curl, 1.05);
    imprimirFigura(QStringLiteral("%1_%2_rss_growth_mb").arg(FProtocolo, sentido) + sufixo,
                   *std::max_element(medida.crescimentoMb.begin(), medida.crescimentoMb.end()), 1,
                   "<", 20, amplitudeInterquartil(medida.crescimentoMb));
  }

  // Login, transfer and logout, as curl does them; memory from just before the transfer call.
  void medirNosso(TMedida& medida, const std::function<void(TClienteFTP&)>& transferir) {
    TProgresso progresso(FTamanho);
    qint64 antesKb = 0;
    qint64 picoKb = 0;
    medida.nosso << segundos([&] {
      TClienteFTP cliente;
      cliente.setAcompanhamento(&progresso);
      cliente.conectar(FSessao);
      antesKb = memoriaKb("VmRSS");
      const bool picoZerado = zerarPicoMemoria();
      transferir(cliente);
      picoKb = qMax(progresso.FPicoKb, picoZerado ? memoriaKb("VmHWM") : 0);
      cliente.desconectar();
    });
    medida.crescimentoMb << static_cast<double>(picoKb - antesKb) / 1024.0;
  }

  void medirCurl(TMedida& medida, QStringList argumentos) {
    argumentos = QStringList{QStringLiteral("-sS")} + FArgumentosTLS + argumentos;
    argumentos << QStringLiteral("-K") << QStringLiteral("-");
    medida.curl << rodarPeer(QStringLiteral("curl"), argumentos, FConfigCurl);
  }

  QString FArquivo;
  QString FPastaServidor;
  QString FPastaLocal;
  QString FRotulo;
  qint64 FTamanho;
  TConfiguracaoSessaoFTP FSessao;
  QString FUrl;
  QString FProtocolo = QStringLiteral("ftp");
  QStringList FArgumentosTLS;
  QByteArray FConfigCurl;
  TMedida FEnvio;
  TMedida FRecepcao;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 6) {
    std::fprintf(stderr,
                 "uso: bench_transferencia ARQUIVO PASTA_SERVIDOR PASTA_LOCAL RODADAS ROTULO\n");
    return 2;
  }
  try {
    TBancada bancada(argumentos[1], argumentos[2], argumentos[3], argumentos[5]);
    const int rodadas = qMax(1, argumentos[4].toInt());
    // The first round meets servers and a memory file system that have not yet served such a
    // file, and takes up to three times as long: it runs, uncounted.
    bancada.rodada(0);
    bancada.descartar();
    for (int i = 0; i < rodadas; ++i) bancada.rodada(i);
    bancada.imprimir();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_transferencia: %s\n", e.what());
    return 1;
  }
  return 0;
}
