#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

// One entry of a folder listing.
struct TEntradaFTP {
  enum class TTipo { Arquivo, Pasta, Link };
  QString nome;
  qint64 tamanho = 0;
  QDateTime modificacao;  // UTC; invalid when the server gave none
  TTipo tipo = TTipo::Arquivo;
};

// Folder listings as servers send them. Lines of no known format are skipped, and the folder
// itself and its parent ("." and "..") never appear.

// MLSD: "fact=value;...; name", times in UTC.
QList<TEntradaFTP> interpretarMLSD(QByteArrayView dados);

// LIST in Unix "ls -l" or Windows/DOS format; times are taken as UTC. Unix lines of recent files
// carry no year: theirs is the latest that does not put the date after agora (give or take a day,
// for servers whose clock runs ahead of UTC).
QList<TEntradaFTP> interpretarLIST(QByteArrayView dados, const QDateTime& agora);
