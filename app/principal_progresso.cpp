// The status log, the busy panel and the storage's events that drive them.
#include <QPushButton>

#include "app/lista_arquivos.h"
#include "app/log_status.h"
#include "app/painel_progresso.h"
#include "app/principal.h"

void TfPrincipal::Verbose(const QString& texto) {
  memoLog->acrescentar(texto);
}

void TfPrincipal::IniciarProgresso(const QString& mensagem, qint64 total) {
  for (QWidget* controle : {btnViewFiles, btnUpload}) controle->setEnabled(false);
  tsArquivos->setTransferindo(true);
  pnlAguarde->iniciar(mensagem, total);
}

void TfPrincipal::FinalizarProgresso() {
  for (QWidget* controle : {btnViewFiles, btnUpload}) controle->setEnabled(true);
  tsArquivos->setTransferindo(false);
  pnlAguarde->concluir();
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
