/*
 * Runs the controller's job lifecycle. executar hands each job to the executor unless shutdown has
 * begun. acompanhar wires the job's signals to the controller's own and points the storage's
 * progress at the job. trabalhoAcabou undoes that on the window's thread, reports how the job
 * ended and runs the caller's follow-up. FEstado.ocupado is set in acompanhar and cleared in
 * trabalhoAcabou. A pending FAoEncerrar blocks new jobs and runs once nothing is busy.
 */
#include "controller/controlador.h"

#include <QTimer>

#include "cloud/autorizacao_navegador.h"
#include "controller/conector_ftp.h"
#include "transfer/armazenamento_ftp.h"

// The first storage is an FTP one that knows only the maker's host, so destinoEmUso() shows that
// host before any connect. FInstalacao is declared before FArmazenamento, so it is already set
// when read here. FAutorizacao's deleter uses deleteLater, so a reset from inside the
// authorization's own callback does not destroy it while that callback still runs.
TControlador::TControlador(TInstalacao instalacao, IDialogos& dialogos,
                           IInteracaoAutorizacao* autorizacao, QObject* pai)
    : QObject(pai),
      FInstalacao(std::move(instalacao)),
      FDialogos(dialogos),
      FInteracaoAutorizacao(autorizacao),
      FAutorizacao(nullptr, [](TAutorizacaoNavegador* a) { a->deleteLater(); }),
      FArmazenamento(std::make_shared<TArmazenamentoFTP>(
          TConectorFTP::HostFabricante(FInstalacao.implantacao()))) {}

TControlador::~TControlador() = default;

QString TControlador::nomeArmazenamento() const {
  return FArmazenamento->capacidades().nome;
}

QString TControlador::destinoEmUso() const {
  const TCapacidades capacidades = FArmazenamento->capacidades();
  // For example, a storage whose capacidades give no host, such as a drive, is shown by its name
  // ("Cloud").
  return capacidades.host.isEmpty() ? capacidades.nome : capacidades.host;
}

void TControlador::mudarEstado(const std::function<void(TEstadoControlador&)>& mudanca) {
  mudanca(FEstado);
  emit estadoMudou();
}

bool TControlador::executar(const QString& descricao, TTrabalho::TExecucao execucao,
                            TAoTerminar aoTerminar) {
  // Once encerrar stored its callback, no job starts and no retorno is called.
  if (FAoEncerrar) return false;
  return FExecutor.iniciar(std::move(execucao), FDialogos, [&](TTrabalho& trabalho) {
    acompanhar(trabalho, descricao, std::move(aoTerminar));
  });
}

void TControlador::falharFora(const std::exception_ptr& erro, const TRetorno<TFeito>& retorno) {
  emit falha(erro);
  // The caller's retorno gets no value, only the error.
  if (retorno) retorno({std::nullopt, erro});
}

// Before the job starts: the window hears it from its first line, and the storage reports to it.
void TControlador::acompanhar(TTrabalho& trabalho, const QString& descricao,
                              TAoTerminar aoTerminar) {
  TTrabalho* origem = &trabalho;
  connect(origem, &TTrabalho::nota, this, &TControlador::nota);
  connect(origem, &TTrabalho::inicioTransferencia, this, &TControlador::transferenciaIniciada);
  // avanco carries no count, so the amount done is read from the job itself.
  connect(origem, &TTrabalho::avanco, this,
          [this, origem] { emit transferenciaAvancou(origem->feito()); });
  connect(origem, &TTrabalho::fimTransferencia, this, &TControlador::transferenciaTerminada);
  connect(origem, &TTrabalho::terminado, this,
          [this, origem, aoTerminar = std::move(aoTerminar)](const std::exception_ptr& falha) {
            trabalhoAcabou(*origem, falha, aoTerminar);
          });
  // Progress from the storage goes to this job until trabalhoAcabou sets it back to null.
  FArmazenamento->setAcompanhamento(origem);
  FEstado.ocupado = true;
  emit trabalhoIniciado(descricao);
  emit estadoMudou();
}

// On the window's thread, once the job returned: what it changed of the session shows now.
void TControlador::trabalhoAcabou(const TTrabalho& trabalho, const std::exception_ptr& falha,
                                  const TAoTerminar& aoTerminar) {
  FArmazenamento->setAcompanhamento(nullptr);
  FEstado.ocupado = false;
  // A job counts as cancelled when its token was cancelled or its failure is ECancelado. Any other
  // exception is caught only to classify it and is still emitted below.
  bool cancelado = trabalho.cancelamento().cancelado();
  if (falha) {
    try {
      std::rethrow_exception(falha);
    } catch (const ECancelado&) {
      cancelado = true;
    } catch (...) {
    }
  }
  // A job that returned without failure is Concluido even if its token was cancelled meanwhile.
  emit trabalhoTerminado(!falha      ? TFimTrabalho::Concluido
                         : cancelado ? TFimTrabalho::Cancelado
                                     : TFimTrabalho::Falhou);
  // The session may mark the database corrupted during the job, and the window hears it only once,
  // on the first change.
  if (FSessao.baseCorrompida && !FEstado.baseCorrompida) {
    FEstado.baseCorrompida = true;
    emit modoBaseCorrompida();
  }
  if (falha) emit this->falha(falha);
  // While shutting down, the caller's follow-up is skipped.
  if (aoTerminar && !FAoEncerrar) aoTerminar(falha);
  emit estadoMudou();
  // exchange clears FAoEncerrar before calling it, so it runs once even when encerrar's timer
  // fires later.
  if (FAoEncerrar && !FEstado.ocupado) std::exchange(FAoEncerrar, nullptr)();
}

void TControlador::cancelar() {
  FExecutor.cancelar();
  // A browser authorization being waited on is given up too.
  if (FAutorizacao) FAutorizacao->cancelar();
}

// The session is closed by a last job of its own, so that even its farewell to the server waits
// on the worker; the window's wait is bounded all the same.
void TControlador::encerrar(int esperaMaximaMs, std::function<void()> aoTerminar) {
  // Shared by the immediate path and the timer: whichever comes first takes FAoEncerrar, and the
  // other finds it empty.
  auto terminar = [this] {
    if (FAoEncerrar) std::exchange(FAoEncerrar, nullptr)();
  };
  cancelar();
  if (!FEstado.ocupado && FArmazenamento->conectado())
    executar(QString(), [this](TTrabalho&) { FArmazenamento->desconectar(); });
  FAoEncerrar = std::move(aoTerminar);
  if (!FEstado.ocupado) {
    terminar();
    return;
  }
  // If the job ends sooner, trabalhoAcabou runs the callback and this timer finds nothing to run.
  QTimer::singleShot(esperaMaximaMs, this, terminar);
}

void TControlador::usarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> armazenamento) {
  // Ignored while a job runs, so the storage in use never changes under it.
  if (!livre()) return;
  FArmazenamento = std::move(armazenamento);
  mudarEstado([](TEstadoControlador& estado) { estado.sessaoIniciada = true; });
}
