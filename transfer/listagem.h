#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

// One entry of a folder listing.
struct TEntradaFTP {
  enum class TTipo { Arquivo, Pasta, Link };
  QString nome;
  qint64 tamanho = 0;     // -1 when the server gave an impossible one (negative, past 64 bits)
  QDateTime modificacao;  // UTC; invalid when the server gave none
  TTipo tipo = TTipo::Arquivo;
};

// Folder listings as servers send them. Lines of no known format are skipped, and the folder
// itself and its parent ("." and "..") never appear. A listing of more than MaximoEntradasListagem
// entries raises EFTPErro: a server that never ends one must not fill the memory.
constexpr qsizetype MaximoEntradasListagem = 200000;

// What the listing commands send:
// - MLSD: "fact=value;...; name", times in UTC.
// - LIST in Unix "ls -l" or Windows/DOS format; times are taken as UTC. Unix lines of recent files
//   carry no year: theirs is the latest that does not put the date after `agora` (give or take a
//   day, for servers whose clock runs ahead of UTC).
enum class TComandoListagem { MLSD, LIST };

// Reads a listing as its data arrives, line by line, so a big folder is read while the server is
// still sending it rather than after.
class TLeitorListagem {
 public:
  explicit TLeitorListagem(TComandoListagem comando,
                           QDateTime agora = QDateTime::currentDateTimeUtc());
  void acrescentar(QByteArrayView bloco);
  // The entries read, the last line included even when the data did not end it.
  QList<TEntradaFTP> concluir();

 private:
  void lerLinha(QByteArrayView linha);

  TComandoListagem FComando;
  QDateTime FAgora;
  QByteArray FLinhaIncompleta;
  QList<TEntradaFTP> FEntradas;
};

// A whole listing at once.
QList<TEntradaFTP> interpretarMLSD(QByteArrayView dados);
QList<TEntradaFTP> interpretarLIST(QByteArrayView dados, const QDateTime& agora);
