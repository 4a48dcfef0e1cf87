#pragma once

#include <QObject>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>

#include "controller/dialogos_do_trabalho.h"
#include "storage/armazenamento_remoto.h"

// One user action at work (connect, refresh, upload, download, delete, link, e-mail): its code
// runs on the controller's worker thread, never the window's; what it tells (log lines, the
// progress of a transfer) and how it ends reach the window's thread through queued signals. It
// has its own stop request: cancelar() stops this job and no other.
class TTrabalho : public QObject, public IAcompanhamento {
  Q_OBJECT

 public:
  using TExecucao = std::function<void(TTrabalho& trabalho)>;

  // `janela` is an object of the window's thread, where the job's prompts are shown.
  TTrabalho(TExecucao execucao, IDialogos& dialogos, QObject* janela);

  // The prompts, shown on the window's thread while the job waits for the answer.
  IDialogos& dialogos() { return FDialogos; }

  // From the window's thread.
  void cancelar() { FCancelamento.cancelar(); }
  // The bytes the transfer has in place; from the window's thread, on `avanco`.
  qint64 feito();
  // On the worker thread: runs the job and reports its end.
  void executar();

  const TCancelamento& cancelamento() const override { return FCancelamento; }
  void registrar(const QString& texto) override;
  void transferenciaIniciada(TSentido sentido, qint64 total) override;
  void transferenciaAvancou(TSentido sentido, qint64 feito) override;
  void transferenciaTerminada(TSentido sentido) override;

 signals:
  void nota(const QString& texto);
  void inicioTransferencia(TSentido sentido, qint64 total);
  // The transfer moved: feito() tells how far. One at a time waits in the window's queue, so a
  // fast transfer never floods it, and the last step always arrives.
  void avanco();
  void fimTransferencia();
  // Once, last: no exception when it went well.
  void terminado(std::exception_ptr falha);

 private:
  TExecucao FExecucao;
  TCancelamento FCancelamento;
  TDialogosDoTrabalho FDialogos;
  std::atomic<qint64> FFeito = 0;
  std::atomic<bool> FAvancoPendente = false;
};

// Owns a job: it is deleted on the window's thread, whichever thread lets it go last.
using TTrabalhoPtr = std::shared_ptr<TTrabalho>;
TTrabalhoPtr CriarTrabalho(TTrabalho::TExecucao execucao, IDialogos& dialogos, QObject* janela);
