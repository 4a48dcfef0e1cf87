#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The busy panel of the top bar: what is going on, how far a transfer is, how fast it goes and
// how long it has left, and a "Cancelar" that asks the job to stop. Hidden until the first job.
class TPainelProgresso : public QWidget {
  Q_OBJECT

 public:
  TPainelProgresso();

  // Shows the panel with an empty bar for an operation of `total` bytes (0 when unknown); an
  // empty message keeps the text shown.
  void iniciar(const QString& mensagem, qint64 total);
  // `contagem` bytes of the total have moved.
  void avancar(qint64 contagem);
  // The operation ended: done, cancelled or failed, as the text says.
  void concluir(const QString& situacao);

 signals:
  void cancelar();

 private:
  void mostrarAndamento();

  QLabel* lbVerbose;
  QProgressBar* pgbr;
  QLabel* lbAndamento;
  QPushButton* btnCancelar;
  QTimer FRelogio;
  QElapsedTimer FInicio;
  qint64 FTotal = 0;
  qint64 FContagem = 0;
};

// "1,5 MB de 10,0 MB · 2,3 MB/s · restam 00:04" with the user's number format; the speed and the
// time left only once something moved.
QString TextoAndamento(qint64 contagem, qint64 total, qint64 milissegundos);
