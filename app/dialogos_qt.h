#pragma once

#include <exception>
#include <functional>

#include "app/dialogos.h"

class QWidget;

// The real boxes and dialogs, parented to the window. An exception raised inside a dialog of
// ours goes to `aoFalhar`.
class TDialogosQt : public IDialogos {
 public:
  TDialogosQt(QWidget* pai, std::function<void(std::exception_ptr)> aoFalhar)
      : FPai(pai), FAoFalhar(std::move(aoFalhar)) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override;
  bool pergunta(const QString& titulo, const QString& texto) override;
  QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
  QString salvarArquivo(const QString& titulo, const QString& filtro,
                        const QString& nomeSugerido) override;
  bool abrirNoDesktop(const QUrl& endereco) override;
  std::optional<TRespostaEmail> emailDireto() override;

 private:
  QWidget* FPai;
  std::function<void(std::exception_ptr)> FAoFalhar;
};
