/*
 * Implements the prompts with Qt's message boxes, file dialogs, desktop services and clipboard,
 * all parented to FPai. The e-mail dialog is built on demand and given this same object for its
 * own prompts, so its file chooser and error boxes share the parent.
 */
#include "app/dialogos_qt.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>

#include "app/email_dialogo.h"

namespace {

QMessageBox::Icon iconeDe(TTipoMensagem tipo) {
  switch (tipo) {
    case TTipoMensagem::Informacao:
      return QMessageBox::Information;
    case TTipoMensagem::Aviso:
      return QMessageBox::Warning;
    // Erro, and any value added later, gets the critical icon.
    default:
      return QMessageBox::Critical;
  }
}

// A box whose text is never read as markup: a link in a remote file's name stays text.
int mostrar(QWidget* pai, QMessageBox::Icon icone, const QString& titulo, const QString& texto,
            QMessageBox::StandardButtons botoes, QMessageBox::StandardButton padrao) {
  // The box lives on the stack. exec blocks until a button is pressed and returns that button's
  // value.
  QMessageBox caixa(icone, titulo, texto, botoes, pai);
  caixa.setTextFormat(Qt::PlainText);
  caixa.setDefaultButton(padrao);
  return caixa.exec();
}

}  // namespace

void TDialogosQt::mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) {
  mostrar(FPai, iconeDe(tipo), titulo, texto, QMessageBox::Ok, QMessageBox::Ok);
}

bool TDialogosQt::pergunta(const QString& titulo, const QString& texto) {
  // No is the default button, so pressing Enter alone never answers yes.
  return mostrar(FPai, QMessageBox::Question, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                 QMessageBox::No) == QMessageBox::Yes;
}

QString TDialogosQt::abrirArquivo(const QString& titulo, const QString& pasta,
                                  const QString& filtro) {
  return QFileDialog::getOpenFileName(FPai, titulo, pasta, filtro);
}

QString TDialogosQt::salvarArquivo(const QString& titulo, const QString& filtro,
                                   const QString& nomeSugerido) {
  // nomeSugerido is the dialog's starting path. The trailing nullptr leaves the selected filter
  // unread.
  return QFileDialog::getSaveFileName(FPai, titulo, nomeSugerido, filtro, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

bool TDialogosQt::abrirNoDesktop(const QUrl& endereco) {
  return QDesktopServices::openUrl(endereco);
}

std::optional<TRespostaEmail> TDialogosQt::emailDireto() {
  // The dialog is modal and local: it is destroyed when this call returns, after its answer has
  // been read.
  TfEmail fEmail(*this, FPastaAnexos, FAoFalhar, FPai);
  // Cancelling or closing the dialog yields no answer.
  if (fEmail.exec() != QDialog::Accepted) return std::nullopt;
  return fEmail.resposta();
}

void TDialogosQt::copiar(const QString& texto) {
  // The text replaces whatever the clipboard held.
  QGuiApplication::clipboard()->setText(texto);
}
