/*
 * Timing, process and reporting helpers for the bench programs. segundos times a callable with
 * QElapsedTimer, and rodarPeer runs a child process inside that same timer. rodadaAlternada runs
 * one measurement of each side per round, with a sync before each. mediana and
 * amplitudeInterquartil reduce the times or ratios collected from the rounds. imprimirRazao and
 * imprimirFigura turn those into one line on standard output, with the raw times on standard
 * error. memoriaKb and zerarPicoMemoria read and reset memory counters through /proc/self.
 */
#include "bench/medicao.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include <unistd.h>

double segundos(const std::function<void()>& acao) {
  QElapsedTimer relogio;
  relogio.start();
  acao();
  // Nanoseconds to seconds: 1 500 000 000 ns gives 1.5.
  return static_cast<double>(relogio.nsecsElapsed()) / 1e9;
}

double rodarPeer(const QString& programa, const QStringList& argumentos, const QByteArray& entrada,
                 QByteArray* saida) {
  QProcess processo;
  // The child's standard error goes straight to ours. Its standard output goes to the null device
  // unless saida asks for it, so output nobody reads is not buffered.
  processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (!saida) processo.setStandardOutputFile(QProcess::nullDevice());
  // The timed span covers start, feeding the input and waiting for exit, so process startup counts
  // in the peer's time.
  const double tempo = segundos([&] {
    processo.start(programa, argumentos);
    if (!processo.waitForStarted(-1))
      throw std::runtime_error(programa.toStdString() + ": " +
                               processo.errorString().toStdString());
    processo.write(entrada);
    processo.closeWriteChannel();
    processo.waitForFinished(-1);
  });
  // Checked after timing: a crash or a nonzero exit raises, so a failed peer run never reaches the
  // figures.
  if (processo.exitStatus() != QProcess::NormalExit || processo.exitCode() != 0)
    throw std::runtime_error(QStringLiteral("%1 %2 falhou (código %3)")
                                 .arg(programa, argumentos.join(u' '))
                                 .arg(processo.exitCode())
                                 .toStdString());
  if (saida) *saida = processo.readAllStandardOutput();
  return tempo;
}

QByteArray configCurl(const QString& usuario, const QString& senha) {
  auto escapar = [](QString texto) {
    return texto.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
  };
  return QStringLiteral("user = \"%1:%2\"\n").arg(escapar(usuario), escapar(senha)).toUtf8();
}

QString variavel(const char* nome) {
  QString valor = qEnvironmentVariable(nome);
  if (valor.isEmpty()) throw std::runtime_error(std::string("variável ausente: ") + nome);
  return valor;
}

void rodadaAlternada(int indice, const std::function<void()>& nosso,
                     const std::function<void()>& peer) {
  // Even rounds run ours first, odd rounds the peer first: round 0 runs ours then the peer, round
  // 1 the peer then ours.
  const auto& primeiro = indice % 2 == 0 ? nosso : peer;
  const auto& segundo = indice % 2 == 0 ? peer : nosso;
  esvaziarEscritas();
  primeiro();
  esvaziarEscritas();
  segundo();
}

// Sorts a copy and needs at least one value. An even count averages the two middle values:
// {3,1,4,2} sorts to 1,2,3,4 and gives (2+3)/2 = 2.5.
double mediana(QList<double> valores) {
  std::sort(valores.begin(), valores.end());
  const qsizetype meio = valores.size() / 2;
  return valores.size() % 2 ? valores[meio] : (valores[meio - 1] + valores[meio]) / 2;
}

void esvaziarEscritas() {
  ::sync();
}

double amplitudeInterquartil(QList<double> valores) {
  std::sort(valores.begin(), valores.end());
  const auto quartil = [&](double fracao) {
    // Linear interpolation between ranks. For {1,2,3,4}, 0.75 lands at position 2.25, giving 3 +
    // 0.25·1 = 3.25. 0.25 lands at 0.75, giving 1.75, so the range is 1.5.
    const double posicao = fracao * static_cast<double>(valores.size() - 1);
    const auto abaixo = static_cast<qsizetype>(posicao);
    // Clamped so a position on the last rank never reads past the end; with one value both
    // quartiles equal it and the range is 0.
    const qsizetype acima = qMin(abaixo + 1, valores.size() - 1);
    return valores[abaixo] +
           (posicao - static_cast<double>(abaixo)) * (valores[acima] - valores[abaixo]);
  };
  return valores.isEmpty() ? 0 : quartil(0.75) - quartil(0.25);
}

qint64 memoriaKb(const char* campo) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
  // The colon is part of the prefix, so "VmRSS" cannot match a longer field that merely starts
  // with the same letters.
  const QByteArray prefixo = QByteArray(campo) + ':';
  // readLine gives an empty array at end of file, which ends the loop. "VmHWM:   5120 kB" yields
  // 5120.
  for (QByteArray linha = status.readLine(); !linha.isEmpty(); linha = status.readLine())
    if (linha.startsWith(prefixo))
      return linha.mid(prefixo.size()).trimmed().split(' ').first().toLongLong();
  return -1;
}

bool zerarPicoMemoria() {
  QFile refs(QStringLiteral("/proc/self/clear_refs"));
  return refs.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && refs.write("5") == 1;
}

void imprimirFigura(const QString& figura, double valor, int casas, const char* operador,
                    std::optional<double> alvo, double espalhamento) {
  const QByteArray comparacao(operador);
  // With no target the figure always counts as met. "<" and ">=" are used as given, and any other
  // operator is treated as "<=".
  const bool atinge = !alvo || (comparacao == "<"    ? valor < *alvo
                                : comparacao == ">=" ? valor >= *alvo
                                                     : valor <= *alvo);
  const QByteArray meta = alvo ? operador + QByteArray::number(*alvo) : QByteArray("-");
  // casas sets the decimals of both the value and the spread, e.g. "x 0.842 <=1 iqr=0.031".
  std::printf("%s %.*f %s iqr=%.*f%s\n", qPrintable(figura), casas, valor, meta.constData(), casas,
              espalhamento, atinge ? "" : " MISS");
  std::fflush(stdout);
}

void detalhe(const QString& texto) {
  std::fprintf(stderr, "  %s\n", qPrintable(texto));
}

namespace {

QString resumoSegundos(const QList<double>& valores) {
  QStringList textos;
  for (double valor : valores) textos << QString::number(valor, 'f', 3);
  return QStringLiteral("%1 s (mediana %2)")
      .arg(textos.join(u' '))
      .arg(mediana(valores), 0, 'f', 3);
}

}  // namespace

void imprimirRazao(const QString& figura, const QList<double>& nosso, const QString& nomePeer,
                   const QList<double>& peer, std::optional<double> alvo) {
  detalhe(QStringLiteral("%1: nosso %2; %3 %4")
              .arg(figura, resumoSegundos(nosso), nomePeer, resumoSegundos(peer)));
  QList<double> razoes;
  // The i-th ratio pairs times from the same round; entries beyond the shorter list are ignored.
  // 2.0 s against 4.0 s gives 0.5.
  for (qsizetype i = 0; i < qMin(nosso.size(), peer.size()); ++i) razoes << nosso[i] / peer[i];
  imprimirFigura(figura, mediana(razoes), 3, "<=", alvo, amplitudeInterquartil(razoes));
}

void conferirEApagar(const QString& copia, qint64 tamanho) {
  // The size is read before the copy is removed, and the copy goes even when the size is wrong; a
  // missing file reads as 0 bytes.
  const qint64 tem = QFileInfo(copia).size();
  QFile::remove(copia);
  if (tem != tamanho)
    throw std::runtime_error(QStringLiteral("%1 tem %2 bytes, esperado %3")
                                 .arg(copia)
                                 .arg(tem)
                                 .arg(tamanho)
                                 .toStdString());
}
