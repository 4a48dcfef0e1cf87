/*
 * Shows and removes the non-modal wait box of a browser authorization, with at most one box held
 * in FAviso. The browser itself opens through IDialogos.
 */
#include "app/espera_autorizacao.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/controles.h"

TEsperaAutorizacao::TEsperaAutorizacao(IDialogos& dialogos, QWidget* janela)
    : FDialogos(dialogos), FJanela(janela) {}

TEsperaAutorizacao::~TEsperaAutorizacao() {
  // A box still showing when the object is destroyed is removed with it.
  fecharAviso();
}

bool TEsperaAutorizacao::abrirNavegador(const QUrl& endereco) {
  return FDialogos.abrirNoDesktop(endereco);
}

void TEsperaAutorizacao::aguardando(const std::function<void()>& desistir) {
  // A new wait first removes any earlier box, so two boxes never show at once.
  fecharAviso();
  // Parented to the window, so the box goes with the window if nothing removes it earlier.
  FAviso = nomear(new QDialog(FJanela), "frmAguardandoAutorizacao");
  FAviso->setWindowTitle(TituloAplicacao());
  auto* cancelar = CriarBotao("btnCancelarAutorizacao", QStringLiteral("Cancelar"));
  auto* layout = new QVBoxLayout(FAviso);
  layout->addWidget(new QLabel(QStringLiteral("Aguardando autorização no navegador...")));
  layout->addWidget(cancelar, 0, Qt::AlignRight);
  // Closing the box gives up as well.
  QObject::connect(cancelar, &QPushButton::clicked, FAviso, desistir);
  // rejected fires on Esc or when the box's window is closed.
  QObject::connect(FAviso, &QDialog::rejected, FAviso, desistir);
  FAviso->show();
}

void TEsperaAutorizacao::fecharAviso() {
  // deleteLater defers the delete to the event loop, so a box whose signal is still being handled
  // is not freed under it.
  if (FAviso) FAviso->deleteLater();
  FAviso = nullptr;
}

void TEsperaAutorizacao::fimEspera() {
  fecharAviso();
}
