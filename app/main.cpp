#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdlib>

#include "app/aplicacao.h"
#include "app/linha_comando.h"
#include "app/principal.h"

namespace {

// Where the user's settings, tokens and diagnostic log live, on every system.
void nomearAplicacao() {
  QCoreApplication::setOrganizationName(QStringLiteral("Tamaskel"));
  QCoreApplication::setApplicationName(QStringLiteral("FTPTamaskel"));
}

// A command runs without a window, and without a display.
int linhaDeComando(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  nomearAplicacao();
  return TLinhaComando(QCoreApplication::arguments()).executar();
}

int janela(int argc, char** argv) {
  TAplicacao aplicacao(argc, argv);
  nomearAplicacao();
  QApplication::setApplicationDisplayName(TituloAplicacao());
  TfPrincipal principal;
  aplicacao.setManipuladorExcecoes([&principal](std::exception_ptr erro) {
    principal.ApplicationEvents1Exception(std::move(erro));
  });
  principal.show();
  const int saida = QApplication::exec();
  // Closing waited for the job in flight as long as it may; one still stuck (a database that
  // does not answer) must not hold the program: what it leaves are temporaries, never targets.
  if (principal.controlador().estado().ocupado) std::_Exit(saida);
  return saida;
}

}  // namespace

int main(int argc, char** argv) {
  QStringList argumentos;
  for (int i = 0; i < argc; ++i) argumentos << QString::fromLocal8Bit(argv[i]);
  return TLinhaComando::pedeComando(argumentos) ? linhaDeComando(argc, argv) : janela(argc, argv);
}
