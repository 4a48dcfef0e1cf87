// ValidarArquivo on big archives against "7z l" on the same files.
//   bench_validacao RODADAS ZIP 7Z
#include <QCoreApplication>
#include <cstdio>
#include <exception>

#include "bench/medicao.h"
#include "transfer/validacao_arquivo.h"

namespace {

// Runs alternating rounds of our validation and "7z l" on one archive. Prints the median per-round
// time ratio against a target of 1.0, so it shows MISS when ours is slower than the peer.
void medir(const char* figura, const QString& arquivo, int rodadas) {
  QList<double> nosso;
  QList<double> peer;
  const auto medirNosso = [&] {
    quint8 resultado = ArquivoValido;
    // Only the call is timed; the result is checked after the time is recorded.
    nosso << segundos([&] { resultado = ValidarArquivo(arquivo, QString()); });
    // No database entry in the archive: the whole directory has to be read.
    if (resultado != SemBancoDeDados)
      throw std::runtime_error(QStringLiteral("ValidarArquivo(%1) deu %2, esperado %3")
                                   .arg(arquivo)
                                   .arg(resultado)
                                   .arg(SemBancoDeDados)
                                   .toStdString());
  };
  const auto medirPeer = [&] {
    peer << rodarPeer(QStringLiteral("7z"), {QStringLiteral("l"), arquivo});
  };
  for (int i = 0; i < rodadas; ++i) rodadaAlternada(i, medirNosso, medirPeer);
  imprimirRazao(QLatin1String(figura), nosso, QStringLiteral("7z l"), peer, 1.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  // arguments() includes the program name, so four entries means three parameters.
  if (argumentos.size() != 4) {
    std::fprintf(stderr, "uso: bench_validacao RODADAS ZIP 7Z\n");
    return 2;
  }
  try {
    // Zero, a negative count or non-numeric text (toInt gives 0) becomes one round, so mediana
    // always gets a value.
    const int rodadas = qMax(1, argumentos[1].toInt());
    medir("validar_zip_time_ratio", argumentos[2], rodadas);
    medir("validar_7z_time_ratio", argumentos[3], rodadas);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_validacao: %s\n", e.what());
    return 1;
  }
  return 0;
}
