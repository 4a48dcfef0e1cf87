#include <QApplication>
#include <cstdlib>

#include "app/aplicacao.h"
#include "app/principal.h"

int main(int argc, char** argv) {
  TAplicacao aplicacao(argc, argv);
  QApplication::setApplicationName(TituloAplicacao());
  TfPrincipal janela;
  aplicacao.setManipuladorExcecoes(
      [&janela](std::exception_ptr erro) { janela.ApplicationEvents1Exception(std::move(erro)); });
  janela.show();
  const int saida = QApplication::exec();
  // Closing waited for the job in flight as long as it may; one still stuck (a database that
  // does not answer) must not hold the program: what it leaves are temporaries, never targets.
  if (janela.controlador().estado().ocupado) std::_Exit(saida);
  return saida;
}
