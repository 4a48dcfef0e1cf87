#pragma once

#include "cloud/autorizacao_navegador.h"
#include "controller/dialogos.h"

class QDialog;
class QWidget;

// The window's side of a browser authorization: the browser through the prompts, and a small
// non-modal box "Aguardando autorização no navegador..." whose "Cancelar" gives up the wait.
class TEsperaAutorizacao : public IInteracaoAutorizacao {
 public:
  TEsperaAutorizacao(IDialogos& dialogos, QWidget* janela);
  ~TEsperaAutorizacao() override;
  TEsperaAutorizacao(const TEsperaAutorizacao&) = delete;
  TEsperaAutorizacao& operator=(const TEsperaAutorizacao&) = delete;

  bool abrirNavegador(const QUrl& endereco) override;
  void aguardando(const std::function<void()>& desistir) override;
  void fimEspera() override;

 private:
  void fecharAviso();

  IDialogos& FDialogos;
  QWidget* FJanela;
  QDialog* FAviso = nullptr;
};
