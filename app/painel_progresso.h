#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The busy panel of the top bar: what is going on and how far a transfer is. Hidden until the
// first transfer.
class TPainelProgresso : public QWidget {
  Q_OBJECT

 public:
  TPainelProgresso();

  // Shows the panel with an empty bar for a transfer of `total` bytes; an empty message keeps
  // the text shown.
  void iniciar(const QString& mensagem, qint64 total);
  // `contagem` bytes of the total have moved.
  void avancar(qint64 contagem);
  void concluir();
  void setSituacao(const QString& texto);

 private:
  QLabel* lbVerbose;
  QProgressBar* pgbr;
  qint64 FTotal = 0;
};
