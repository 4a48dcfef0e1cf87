#pragma once

#include <QString>
#include <QUrl>
#include <optional>

#include "controller/resposta_email.h"

enum class TTipoMensagem { Informacao, Aviso, Erro };

// Every modal interaction of the program goes through here, so tests can answer from a script;
// and the clipboard, which belongs to the window as much. Called on the window's thread only.
class IDialogos {
 public:
  virtual ~IDialogos() = default;

  virtual void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool pergunta(const QString& titulo, const QString& texto) = 0;
  // Empty when the user cancels. Filters in the file dialog's form (see FiltroDialogo).
  // The save dialog leaves asking about an existing file to the caller.
  virtual QString abrirArquivo(const QString& titulo, const QString& pasta,
                               const QString& filtro) = 0;
  virtual QString salvarArquivo(const QString& titulo, const QString& filtro,
                                const QString& nomeSugerido) = 0;
  // Opens a URL or a local file with the desktop's default program; false when none could.
  virtual bool abrirNoDesktop(const QUrl& endereco) = 0;
  // The modal direct e-mail dialog; empty when the user cancelled or closed it.
  virtual std::optional<TRespostaEmail> emailDireto() = 0;
  // Puts the text on the clipboard.
  virtual void copiar(const QString& texto) = 0;
};

// The caption of the main window and of the program's message boxes.
QString TituloAplicacao();

// "Description|pattern|..." as the file dialog takes it: "Description (pattern);;...".
QString FiltroDialogo(const QString& filtro);
