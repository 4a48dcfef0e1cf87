// The status log, the busy panel and the storage's events that drive them.
#include <QCoreApplication>
#include <QPushButton>
#include <exception>

#include "app/lista_arquivos.h"
#include "app/log_status.h"
#include "app/painel_progresso.h"
#include "app/principal.h"

void TfPrincipal::Verbose(const QString& texto) {
  memoLog->acrescentar(texto);
}

void TfPrincipal::IniciarProgresso(const QString& mensagem, qint64 total) {
  // View and upload stay disabled until FinalizarProgresso enables them again.
  for (QWidget* controle : {btnViewFiles, btnUpload}) controle->setEnabled(false);
  tsArquivos->setTransferindo(true);
  pnlAguarde->iniciar(mensagem, total);
}

void TfPrincipal::FinalizarProgresso(bool falhou) {
  for (QWidget* controle : {btnViewFiles, btnUpload}) controle->setEnabled(true);
  tsArquivos->setTransferindo(false);
  // A requested cancel outranks a failure in the final message.
  pnlAguarde->concluir(FCancelamentoPedido ? QStringLiteral("Transferência cancelada")
                       : falhou            ? QStringLiteral("Falha na transferência")
                                           : QStringLiteral("Concluído"));
}

bool TfPrincipal::EsperarRede() {
  // Lets queued events run, including a cancel click; false means a cancel has been requested.
  QCoreApplication::processEvents();
  return !FCancelamentoPedido;
}

TfPrincipal::TTransferenciaEmCurso::TTransferenciaEmCurso(TfPrincipal& janela,
                                                          const QString& mensagem, qint64 total)
    : FJanela(janela), FExcecoes(std::uncaught_exceptions()) {
  // The cancel flag is cleared for each new transfer, so an earlier cancel does not end this one.
  FJanela.FCancelamentoPedido = false;
  FJanela.IniciarProgresso(mensagem, total);
}

TfPrincipal::TTransferenciaEmCurso::~TTransferenciaEmCurso() {
  FJanela.FinalizarProgresso(std::uncaught_exceptions() > FExcecoes);
}

void TfPrincipal::IdFTP1Status(int /*codigo*/, const QString& texto) {
  Verbose(texto);
}

void TfPrincipal::IdFTP1WorkBegin(TWorkMode modo, qint64 esperado) {
  // Only an upload restarts the panel with a total; a download changes only its text and keeps
  // whatever total the panel already has.
  if (modo == TWorkMode::wmWrite) {
    IniciarProgresso(QString(), esperado);
    pnlAguarde->setSituacao(QStringLiteral("Aguarde, enviando arquivo..."));
  } else {
    pnlAguarde->setSituacao(QStringLiteral("Aguarde, baixando arquivo..."));
  }
}

void TfPrincipal::IdFTP1Work(TWorkMode /*modo*/, qint64 contagem) {
  pnlAguarde->avancar(contagem);
}

void TfPrincipal::IdFTP1WorkEnd(TWorkMode /*modo*/) {
  FinalizarProgresso();
}
