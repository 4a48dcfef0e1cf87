#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/aplicacao.h"
#include "app/principal.h"
#include "controller/controlador.h"

namespace {

// For the Windows suite, which starts the installed program under Wine without anyone to close
// it: the status log goes to the standard output as well, and the window closes once the
// installed system has been identified (the first job).
void fecharAposIdentificar(TfPrincipal& janela) {
  TControlador& controlador = janela.controlador();
  QObject::connect(&controlador, &TControlador::nota, &janela, [](const QString& texto) {
    std::fputs(qUtf8Printable(texto + u'\n'), stdout);
    std::fflush(stdout);
  });
  QObject::connect(&controlador, &TControlador::trabalhoTerminado, &janela, &QWidget::close,
                   Qt::SingleShotConnection);
}

}  // namespace

int main(int argc, char** argv) {
  TAplicacao aplicacao(argc, argv);
  QApplication::setApplicationName(TituloAplicacao());
  TfPrincipal janela;
  aplicacao.setManipuladorExcecoes(
      [&janela](std::exception_ptr erro) { janela.ApplicationEvents1Exception(std::move(erro)); });
  if (qEnvironmentVariableIsSet("TMK_FECHAR_APOS_IDENTIFICAR")) fecharAposIdentificar(janela);
  janela.show();
  const int saida = QApplication::exec();
  // Closing waited for the job in flight as long as it may; one still stuck (a database that
  // does not answer) must not hold the program: what it leaves are temporaries, never targets.
  if (janela.controlador().estado().ocupado) std::_Exit(saida);
  return saida;
}
