#pragma once

#include <QObject>
#include <QThread>
#include <chrono>
#include <future>
#include <memory>
#include <type_traits>

#include "controller/dialogos.h"
#include "support/cancelamento.h"

// The prompts as a job sees them: each one is shown on the window's thread (by the window's own
// prompts) while the job's thread waits for the answer; a cancel of the job ends the wait with
// ECancelado. Called on the window's thread, it asks at once.
class TDialogosDoTrabalho : public IDialogos {
 public:
  TDialogosDoTrabalho(IDialogos& janela, QObject* contexto, const TCancelamento& cancelamento)
      : FJanela(janela), FContexto(contexto), FCancelamento(cancelamento) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override {
    naJanela([&j = FJanela, tipo, titulo, texto] { j.mensagem(tipo, titulo, texto); });
  }
  bool pergunta(const QString& titulo, const QString& texto) override {
    return naJanela([&j = FJanela, titulo, texto] { return j.pergunta(titulo, texto); });
  }
  QString abrirArquivo(const QString& titulo, const QString& pasta,
                       const QString& filtro) override {
    return naJanela(
        [&j = FJanela, titulo, pasta, filtro] { return j.abrirArquivo(titulo, pasta, filtro); });
  }
  QString salvarArquivo(const QString& titulo, const QString& filtro,
                        const QString& nomeSugerido) override {
    return naJanela([&j = FJanela, titulo, filtro, nomeSugerido] {
      return j.salvarArquivo(titulo, filtro, nomeSugerido);
    });
  }
  bool abrirNoDesktop(const QUrl& endereco) override {
    return naJanela([&j = FJanela, endereco] { return j.abrirNoDesktop(endereco); });
  }
  std::optional<TRespostaEmail> emailDireto() override {
    return naJanela([&j = FJanela] { return j.emailDireto(); });
  }
  void copiar(const QString& texto) override {
    naJanela([&j = FJanela, texto] { j.copiar(texto); });
  }

 private:
  // Runs `pedido` (which holds copies of what it needs: the job may stop waiting for it) on the
  // window's thread and waits for its result.
  template <typename Pedido>
  std::invoke_result_t<Pedido> naJanela(Pedido pedido) {
    using TResultado = std::invoke_result_t<Pedido>;
    if (QThread::currentThread() == FContexto->thread()) return pedido();
    auto promessa = std::make_shared<std::promise<TResultado>>();
    std::future<TResultado> futuro = promessa->get_future();
    QMetaObject::invokeMethod(
        FContexto,
        [promessa, pedido = std::move(pedido)]() mutable {
          try {
            if constexpr (std::is_void_v<TResultado>) {
              pedido();
              promessa->set_value();
            } else {
              promessa->set_value(pedido());
            }
          } catch (...) {
            promessa->set_exception(std::current_exception());
          }
        },
        Qt::QueuedConnection);
    while (futuro.wait_for(std::chrono::milliseconds(EsperaMs)) != std::future_status::ready)
      FCancelamento.verificar();
    return futuro.get();
  }

  static constexpr int EsperaMs = 50;

  IDialogos& FJanela;
  QObject* FContexto;
  const TCancelamento& FCancelamento;
};
