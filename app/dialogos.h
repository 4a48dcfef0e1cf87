#pragma once

#include <QString>
#include <QUrl>

class QWidget;

enum class TTipoMensagem { Informacao, Aviso, Erro };

// Every modal interaction of the window goes through here, so tests can answer from a script.
class IDialogos {
 public:
  virtual ~IDialogos() = default;

  virtual void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) = 0;
  // A question with Yes and No; true for Yes.
  virtual bool pergunta(const QString& titulo, const QString& texto) = 0;
  // Empty when the user cancels. The save dialog leaves asking about an existing file to the
  // caller.
  virtual QString abrirArquivo(const QString& titulo, const QString& pasta,
                               const QString& filtro) = 0;
  virtual QString salvarArquivo(const QString& titulo, const QString& filtro,
                                const QString& nomeSugerido) = 0;
  // Opens a URL or a local file with the desktop's default program; false when none could.
  virtual bool abrirNoDesktop(const QUrl& endereco) = 0;
};

// The real boxes and dialogs, parented to the window.
class TDialogosQt : public IDialogos {
 public:
  explicit TDialogosQt(QWidget* pai) : FPai(pai) {}

  void mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) override;
  bool pergunta(const QString& titulo, const QString& texto) override;
  QString abrirArquivo(const QString& titulo, const QString& pasta, const QString& filtro) override;
  QString salvarArquivo(const QString& titulo, const QString& filtro,
                        const QString& nomeSugerido) override;
  bool abrirNoDesktop(const QUrl& endereco) override;

 private:
  QWidget* FPai;
};
