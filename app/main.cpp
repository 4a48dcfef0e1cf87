#include <QApplication>

#include "app/aplicacao.h"
#include "app/principal.h"

int main(int argc, char** argv) {
  TAplicacao aplicacao(argc, argv);
  QApplication::setApplicationName(TituloAplicacao());
  TfPrincipal janela;
  aplicacao.setManipuladorExcecoes(
      [&janela](std::exception_ptr erro) { janela.ApplicationEvents1Exception(std::move(erro)); });
  janela.show();
  return QApplication::exec();
}
