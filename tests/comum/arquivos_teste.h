#pragma once

#include <QByteArray>
#include <QString>

// Files the tests make and read back. Failures raise std::runtime_error, which GoogleTest reports
// as the test's failure.

// Bytes of a fixed sequence for each seed, so a failure repeats; different seeds give data with
// no common prefix.
QByteArray DadosAleatorios(qsizetype tamanho, quint32 semente);
// The same, begun as gbak begins a backup of Firebird 3 (format 10): what the nightly upload
// takes for a backup.
QByteArray DadosBackup(qsizetype tamanho, quint32 semente);
void GravarArquivo(const QString& caminho, const QByteArray& dados);
QByteArray LerArquivo(const QString& caminho);
