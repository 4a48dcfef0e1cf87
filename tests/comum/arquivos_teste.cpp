/*
 * Produces repeatable test data from a seed and reads or writes whole files, raising
 * std::runtime_error when a file cannot be opened or fully written.
 */
#include "comum/arquivos_teste.h"

#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

QByteArray DadosAleatorios(qsizetype tamanho, quint32 semente) {
  QByteArray dados(tamanho, '\0');
  // Only tamanho/4 whole 32-bit words are filled: for 10 bytes, two words cover 8 and the last 2
  // stay zero.
  QRandomGenerator(semente).fillRange(reinterpret_cast<quint32*>(dados.data()), tamanho / 4);
  return dados;
}

QByteArray DadosBackup(qsizetype tamanho, quint32 semente) {
  static const QByteArray Cabecalho("\x00\x02\x04\x0a\x00\x00\x00", 7);
  return Cabecalho + DadosAleatorios(tamanho - Cabecalho.size(), semente);
}

void GravarArquivo(const QString& caminho, const QByteArray& dados) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size())
    throw std::runtime_error("não foi possível gravar " + caminho.toStdString());
}

QByteArray LerArquivo(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw std::runtime_error("não foi possível ler " + caminho.toStdString());
  return arquivo.readAll();
}
