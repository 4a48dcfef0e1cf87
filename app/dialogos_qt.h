#pragma once

#include <exception>
#include <functional>

#include "controller/dialogos.h"

class QWidget;

// The real boxes and dialogs, parented to the window, and the system clipboard. Boxes show their
// text as plain text: it may carry a server's words or a file name. An exception raised inside a
// dialog of ours goes to `aoFalhar`. The e-mail's attachments are looked for from `pastaAnexos`.
class TDialogosQt : public IDialogos {
 public:
  TDialogosQt(QWidget* pai, QString pastaAnexos, std::function<void(std::exception_ptr)> aoFalhar)
      : FPai(pai), FPastaAnexos(std::move(pastaAnexos)), FAoFalhar(std::move(aoFalhar)) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override;
  bool pergunta(const QString& titulo, const QString& texto) override;
  QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
  QString salvarArquivo(const QString& titulo, const QString& filtro,
                        const QString& nomeSugerido) override;
  bool abrirNoDesktop(const QUrl& endereco) override;
  std::optional<TRespostaEmail> emailDireto() override;
  void copiar(const QString& texto) override;

 private:
  QWidget* FPai;
  QString FPastaAnexos;
  std::function<void(std::exception_ptr)> FAoFalhar;
};
