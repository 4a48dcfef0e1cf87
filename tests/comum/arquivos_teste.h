#pragma once

#include <QByteArray>
#include <QString>

// Files the tests make and read back. Failures raise std::runtime_error, which GoogleTest reports
// as the test's failure.

// Bytes of a fixed sequence for each seed, so a failure repeats; different seeds give data with
// no common prefix.
QByteArray DadosAleatorios(qsizetype tamanho, quint32 semente);
void GravarArquivo(const QString& caminho, const QByteArray& dados);
QByteArray LerArquivo(const QString& caminho);
