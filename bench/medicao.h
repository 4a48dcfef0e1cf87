#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <optional>

// Helpers shared by the bench programs. Failures raise std::runtime_error.

// Wall-clock seconds one call takes.
double segundos(const std::function<void()>& acao);

// Runs a peer program to its end and returns its wall-clock seconds. entrada goes to its standard
// input; its standard output is discarded, or kept in *saida when given.
double rodarPeer(const QString& programa, const QStringList& argumentos,
                 const QByteArray& entrada = {}, QByteArray* saida = nullptr);

// A curl config (read from standard input with "-K -") holding the login, so the password never
// shows on a command line.
QByteArray configCurl(const QString& usuario, const QString& senha);

// An environment variable the bench needs; raises when missing.
QString variavel(const char* nome);

double mediana(QList<double> valores);
// The interquartile range (third quartile less first, linear between ranks): the spread printed
// beside each figure.
double amplitudeInterquartil(QList<double> valores);

// Writes every dirty page out, so the writeback of one measurement does not land on the next.
void esvaziarEscritas();

// One round: ours and the peer's measurement back to back, each after the dirty pages are written
// out; which goes first alternates with the round, so neither always meets a warmer machine.
void rodadaAlternada(int indice, const std::function<void()>& nosso,
                     const std::function<void()>& peer);

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
qint64 memoriaKb(const char* campo);
// Resets VmHWM to the current VmRSS; false when the kernel refuses.
bool zerarPicoMemoria();

// One result line on standard output: "<figure> <value> <operator><target> iqr=<spread>", with
// " MISS" when the value misses the target; "-" in place of a target for a figure that shows how
// a cost grows and has none. Details go to standard error.
void imprimirFigura(const QString& figura, double valor, int casas, const char* operador,
                    std::optional<double> alvo, double espalhamento);
void detalhe(const QString& texto);
// Removes a copy a round made, after checking it has `tamanho` bytes: a transfer that ended short
// would make its time meaningless. Raises std::runtime_error when it has not.
void conferirEApagar(const QString& copia, qint64 tamanho);
// The median and the spread of the rounds' ratios (our i-th time over the peer's i-th, measured
// back to back), with every time in the details. A round's two times share the machine's state of
// the moment, so a slow patch on a shared machine moves a ratio less than it moves a median.
void imprimirRazao(const QString& figura, const QList<double>& nosso, const QString& nomePeer,
                   const QList<double>& peer, std::optional<double> alvo);
