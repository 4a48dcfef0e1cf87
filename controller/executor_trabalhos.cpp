/*
 * Keeps one worker thread from construction to destruction; iniciar() queues each job onto an
 * agent object living there, and the job's own end signal empties the single slot.
 */
#include "controller/executor_trabalhos.h"

TExecutorTrabalhos::TExecutorTrabalhos(QObject* pai) : QObject(pai), FAgente(new QObject) {
  FLinha.setObjectName(QStringLiteral("trabalhos"));
  FAgente->moveToThread(&FLinha);
  FLinha.start();
}

TExecutorTrabalhos::~TExecutorTrabalhos() {
  cancelar();
  FLinha.quit();
  FLinha.wait();
  delete FAgente;
}

bool TExecutorTrabalhos::iniciar(TTrabalho::TExecucao execucao, IDialogos& dialogos,
                                 const std::function<void(TTrabalho& trabalho)>& ligar) {
  if (FTrabalho) return false;
  TTrabalhoPtr trabalho = CriarTrabalho(std::move(execucao), dialogos, this);
  // Connected before ligar's receivers, and queued slots run in connection order, so the slot is
  // empty before they hear of the end.
  connect(trabalho.get(), &TTrabalho::terminado, this, [this] { FTrabalho.reset(); });
  ligar(*trabalho);
  FTrabalho = trabalho;
  // The captured pointer keeps the job alive while it runs, even after the slot lets go of it.
  QMetaObject::invokeMethod(FAgente, [trabalho] { trabalho->executar(); });
  return true;
}

void TExecutorTrabalhos::cancelar() {
  if (FTrabalho) FTrabalho->cancelar();
}
