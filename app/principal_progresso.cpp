// The status log, the busy panel and the FTP client's events that drive them.
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>

#include "app/principal.h"

namespace {

constexpr int PosicaoCheia = 100;

// Truncated percentage of the transfer; past the total the bar simply shows full.
int posicaoProgresso(qint64 contagem, qint64 total) {
  if (total <= 0) return contagem > 0 ? PosicaoCheia : 0;
  const double percentual =
      static_cast<double>(contagem * PosicaoCheia) / static_cast<double>(total);
  return percentual >= PosicaoCheia ? PosicaoCheia : static_cast<int>(percentual);
}

}  // namespace

void TfPrincipal::Verbose(const QString& texto) {
  memoLog->appendPlainText(texto);
  memoLog->ensureCursorVisible();
  QCoreApplication::processEvents();
}

void TfPrincipal::IniciarProgresso(const QString& mensagem, qint64 total) {
  for (QWidget* controle : std::initializer_list<QWidget*>{
           btnViewFiles, btnUpload, btnRefresh, btnDownloadSelected, btnDelete, ListView1})
    controle->setEnabled(false);
  pgbr->setValue(0);
  FTotal = total;
  pgbr->setMaximum(PosicaoCheia);
  pnlAguarde->show();
  if (!mensagem.isEmpty()) lbVerbose->setText(mensagem);
  QCoreApplication::processEvents();
}

void TfPrincipal::FinalizarProgresso() {
  for (QWidget* controle :
       std::initializer_list<QWidget*>{btnViewFiles, btnUpload, btnRefresh, ListView1})
    controle->setEnabled(true);
  ListView1SelectItem();
  lbVerbose->setText(QStringLiteral("Concluído"));
}

TfPrincipal::TTransferenciaEmCurso::TTransferenciaEmCurso(TfPrincipal& janela,
                                                          const QString& mensagem, qint64 total)
    : FJanela(janela) {
  FJanela.IniciarProgresso(mensagem, total);
}

TfPrincipal::TTransferenciaEmCurso::~TTransferenciaEmCurso() {
  FJanela.FinalizarProgresso();
}

void TfPrincipal::IdFTP1Status(int /*codigo*/, const QString& texto) {
  Verbose(texto);
}

void TfPrincipal::IdFTP1WorkBegin(TWorkMode modo, qint64 esperado) {
  if (modo == TWorkMode::wmWrite) {
    IniciarProgresso(QString(), esperado);
    lbVerbose->setText(QStringLiteral("Aguarde, enviando arquivo..."));
  } else {
    lbVerbose->setText(QStringLiteral("Aguarde, baixando arquivo..."));
  }
}

void TfPrincipal::IdFTP1Work(TWorkMode /*modo*/, qint64 contagem) {
  pgbr->setValue(posicaoProgresso(contagem, FTotal));
  QCoreApplication::processEvents();
}

void TfPrincipal::IdFTP1WorkEnd(TWorkMode /*modo*/) {
  FinalizarProgresso();
}
