/*
 * Wraps one job's function: executar() runs it on the worker thread and ends with the single
 * terminado signal, and each progress call becomes a signal, with transfer steps coalesced through
 * an atomic count and a pending flag.
 */
#include "controller/trabalho.h"

TTrabalho::TTrabalho(TExecucao execucao, IDialogos& dialogos, QObject* janela)
    : FExecucao(std::move(execucao)), FDialogos(dialogos, janela, FCancelamento) {}

void TTrabalho::executar() {
  std::exception_ptr falha;
  try {
    FExecucao(*this);
  } catch (...) {
    // An exception of any type is kept, so terminado always fires once.
    falha = std::current_exception();
  }
  emit terminado(falha);
}

void TTrabalho::registrar(const QString& texto) {
  emit nota(texto);
}

void TTrabalho::transferenciaIniciada(TSentido sentido, qint64 total) {
  FFeito = 0;
  emit inicioTransferencia(sentido, total);
}

void TTrabalho::transferenciaAvancou(TSentido /*sentido*/, qint64 feito) {
  FFeito = feito;
  // Only the step that raises the flag emits; later ones just update the count until feito()
  // lowers it.
  if (!FAvancoPendente.exchange(true)) emit avanco();
}

// The flag goes down before the count is read: a step that comes in between sends its own signal.
qint64 TTrabalho::feito() {
  FAvancoPendente = false;
  return FFeito;
}

void TTrabalho::transferenciaTerminada(TSentido /*sentido*/) {
  emit fimTransferencia();
}

TTrabalhoPtr CriarTrabalho(TTrabalho::TExecucao execucao, IDialogos& dialogos, QObject* janela) {
  // deleteLater deletes it through the event loop of its own thread, not the one that dropped the
  // last reference.
  return {new TTrabalho(std::move(execucao), dialogos, janela),
          [](TTrabalho* trabalho) { trabalho->deleteLater(); }};
}
