// Compression on the way: what it saves on a slow link, and whether the compressor keeps up.
//   bench_compactacao vazao ARQUIVO BITS_POR_SEGUNDO
//     the compressor's pace on this core (bytes of ARQUIVO read per second) over the link's
//   bench_compactacao envio ARQUIVO RODADAS
//     ARQUIVO uploaded as it is and as the zip made on the way, to the server in TMK_BENCH_PORTA,
//     TMK_BENCH_USUARIO and TMK_BENCH_SENHA (bench/run puts it behind a slow link)
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <exception>

#include "bench/medicao.h"
#include "transfer/cliente_ftp.h"
#include "transfer/compactacao_zip.h"

namespace {

// The link's goal: ten times its pace keeps the compressor out of the way up to 100 Mbit/s.
constexpr double VazaoMinima = 10;
constexpr double RazaoEnvioMaxima = 0.35;

void medirVazao(const QString& arquivo, double bitsPorSegundo) {
  // Learning the zip's size is one whole pass of the compressor over the file.
  TOrigemZip origem(arquivo, AcompanhamentoNulo());
  qint64 compactado = 0;
  const double tempo = segundos([&] { compactado = origem.tamanho(); });
  const qint64 tamanho = QFileInfo(arquivo).size();
  detalhe(
      QStringLiteral("  compressor: %1 bytes em %2 s, zip de %3 bytes (%4 %)")
          .arg(tamanho)
          .arg(tempo, 0, 'f', 3)
          .arg(compactado)
          .arg(100.0 * static_cast<double>(compactado) / static_cast<double>(tamanho), 0, 'f', 1));
  const double vazao = static_cast<double>(tamanho) / tempo;
  imprimirFigura(QStringLiteral("compressor_link_throughput_ratio"), vazao / (bitsPorSegundo / 8),
                 1, ">=", VazaoMinima, 0);
}

void medirEnvio(const QString& arquivo, int rodadas) {
  TConfiguracaoSessaoFTP sessao;
  sessao.host = QStringLiteral("127.0.0.1");
  sessao.porta = variavel("TMK_BENCH_PORTA").toInt();
  sessao.usuario = variavel("TMK_BENCH_USUARIO");
  sessao.senha = variavel("TMK_BENCH_SENHA");
  const auto enviar = [&](const std::function<void(TClienteFTP&)>& transferir) {
    return segundos([&] {
      TClienteFTP cliente;
      cliente.conectar(sessao);
      transferir(cliente);
      cliente.desconectar();
    });
  };
  QList<double> compactado;
  QList<double> plano;
  for (int i = 0; i < rodadas; ++i)
    rodadaAlternada(
        i,
        [&] {
          compactado << enviar([&](TClienteFTP& c) {
            TOrigemZip origem(arquivo, AcompanhamentoNulo());
            c.enviar(origem, QStringLiteral("compactado_%1.zip").arg(i));
          });
        },
        [&] {
          plano << enviar(
              [&](TClienteFTP& c) { c.enviar(arquivo, QStringLiteral("plano_%1.fbk").arg(i)); });
        });
  imprimirRazao(QStringLiteral("compressed_upload_time_ratio"), compactado,
                QStringLiteral("sem compactar"), plano, RazaoEnvioMaxima);
}

}  // namespace

int main(int argc, char** argv) {
  const QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 4 || (argumentos[1] != "vazao" && argumentos[1] != "envio")) {
    std::fprintf(stderr,
                 "uso: bench_compactacao vazao ARQUIVO BITS_POR_SEGUNDO\n"
                 "     bench_compactacao envio ARQUIVO RODADAS\n");
    return 2;
  }
  try {
    if (argumentos[1] == "vazao")
      medirVazao(argumentos[2], argumentos[3].toDouble());
    else
      medirEnvio(argumentos[2], qMax(1, argumentos[3].toInt()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_compactacao: %s\n", e.what());
    return 1;
  }
  return 0;
}
