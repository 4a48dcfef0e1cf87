#include "controller/trabalho.h"

namespace {

// The window hears of a transfer's progress at most this often.
constexpr qint64 IntervaloAvancoMs = 50;

}  // namespace

TTrabalho::TTrabalho(QString descricao, TExecucao execucao, IDialogos& dialogos, QObject* janela)
    : FDescricao(std::move(descricao)),
      FExecucao(std::move(execucao)),
      FDialogos(dialogos, janela, FCancelamento) {}

void TTrabalho::executar() {
  std::exception_ptr falha;
  try {
    FExecucao(*this);
  } catch (...) {
    falha = std::current_exception();
  }
  emit terminado(falha);
}

void TTrabalho::registrar(const QString& texto) {
  emit nota(texto);
}

void TTrabalho::transferenciaIniciada(TSentido sentido, qint64 total) {
  FFeito = 0;
  FDesdeAvanco.start();
  emit inicioTransferencia(sentido, total);
}

void TTrabalho::transferenciaAvancou(TSentido /*sentido*/, qint64 feito) {
  FFeito = feito;
  if (FDesdeAvanco.isValid() && FDesdeAvanco.elapsed() < IntervaloAvancoMs) return;
  FDesdeAvanco.start();
  emit avanco(feito);
}

void TTrabalho::transferenciaTerminada(TSentido /*sentido*/) {
  emit avanco(FFeito);
  emit fimTransferencia();
}

TTrabalhoPtr CriarTrabalho(QString descricao, TTrabalho::TExecucao execucao, IDialogos& dialogos,
                           QObject* janela) {
  return {new TTrabalho(std::move(descricao), std::move(execucao), dialogos, janela),
          [](TTrabalho* trabalho) { trabalho->deleteLater(); }};
}
