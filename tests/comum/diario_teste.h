#pragma once

#include <QStringList>
#include <QTemporaryDir>

#include "support/diario.h"

// The diagnostic log of one test, in a folder of its own, open while the object lives.
class TDiarioTeste {
 public:
  explicit TDiarioTeste(qint64 limite = TDiario::LimitePadrao) {
    TDiario::abrir(arquivo(), limite);
  }
  ~TDiarioTeste() { TDiario::abrir(QString()); }
  TDiarioTeste(const TDiarioTeste&) = delete;
  TDiarioTeste& operator=(const TDiarioTeste&) = delete;

  QString arquivo() const { return FPasta.filePath(QStringLiteral("FTPTamaskel.log")); }
  QString texto() const { return QString::fromUtf8(TDiario::conteudo()); }
  QStringList linhas() const { return texto().split(u'\n', Qt::SkipEmptyParts); }

  // Those of `segredos` that the log holds; empty values are no secret.
  QStringList presentes(const QStringList& segredos) const {
    const QString todo = texto();
    QStringList achados;
    for (const QString& segredo : segredos)
      if (!segredo.isEmpty() && todo.contains(segredo)) achados << segredo;
    return achados;
  }

 private:
  QTemporaryDir FPasta;
};
