#include "app/dialogos_qt.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

#include "app/email_dialogo.h"

void TDialogosQt::mensagem(TTipoMensagem tipo, const QString& titulo, const QString& texto) {
  switch (tipo) {
    case TTipoMensagem::Informacao:
      QMessageBox::information(FPai, titulo, texto);
      break;
    case TTipoMensagem::Aviso:
      QMessageBox::warning(FPai, titulo, texto);
      break;
    case TTipoMensagem::Erro:
      QMessageBox::critical(FPai, titulo, texto);
      break;
  }
}

bool TDialogosQt::pergunta(const QString& titulo, const QString& texto) {
  return QMessageBox::question(FPai, titulo, texto, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::No) == QMessageBox::Yes;
}

QString TDialogosQt::abrirArquivo(const QString& titulo, const QString& pasta,
                                  const QString& filtro) {
  return QFileDialog::getOpenFileName(FPai, titulo, pasta, filtro);
}

QString TDialogosQt::salvarArquivo(const QString& titulo, const QString& filtro,
                                   const QString& nomeSugerido) {
  return QFileDialog::getSaveFileName(FPai, titulo, nomeSugerido, filtro, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

bool TDialogosQt::abrirNoDesktop(const QUrl& endereco) {
  return QDesktopServices::openUrl(endereco);
}

std::optional<TRespostaEmail> TDialogosQt::emailDireto() {
  TfEmail fEmail(*this, FAoFalhar, FPai);
  if (fEmail.exec() != QDialog::Accepted) return std::nullopt;
  return fEmail.resposta();
}
