#include "comum/arquivos_teste.h"

#include <QFile>
#include <QRandomGenerator>
#include <stdexcept>

QByteArray DadosAleatorios(qsizetype tamanho, quint32 semente) {
  QByteArray dados(tamanho, '\0');
  QRandomGenerator(semente).fillRange(reinterpret_cast<quint32*>(dados.data()), tamanho / 4);
  return dados;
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
