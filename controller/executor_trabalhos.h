#pragma once

#include <QObject>
#include <QThread>
#include <functional>

#include "controller/trabalho.h"

// Runs jobs one at a time on a worker thread of its own, never the window's. A job started here
// is its own handle: it tells its lines, progress and end through its signals, on the thread that
// owns the executor, and cancelar() stops it and no other. By the time its `terminado` reaches
// those connected after the start, the executor is free again.
class TExecutorTrabalhos : public QObject {
  Q_OBJECT

 public:
  explicit TExecutorTrabalhos(QObject* pai = nullptr);
  // The job in flight is cancelled and waited for: it may use its caller's members to the end.
  ~TExecutorTrabalhos() override;
  TExecutorTrabalhos(const TExecutorTrabalhos&) = delete;
  TExecutorTrabalhos& operator=(const TExecutorTrabalhos&) = delete;

  // Starts the job unless another runs (false then). `ligar` connects to it before it starts, so
  // that nothing it tells is missed. Its prompts go through `dialogos`, shown on the executor's
  // thread.
  bool iniciar(TTrabalho::TExecucao execucao, IDialogos& dialogos,
               const std::function<void(TTrabalho& trabalho)>& ligar);
  bool ocupado() const { return FTrabalho != nullptr; }
  // Stops the job in flight; none: nothing.
  void cancelar();

 private:
  QThread FLinha;
  QObject* FAgente;  // lives on the worker thread; jobs are run through it
  TTrabalhoPtr FTrabalho;
};
