#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

#include "app/aplicacao.h"
#include "app/linha_comando.h"
#include "app/principal.h"
#include "controller/controlador.h"
#include "settings/instalacao.h"
#include "support/diario.h"
#include "support/excecoes.h"
#include "transfer/dono_envios.h"

namespace {

// Where the user's settings, tokens and diagnostic log live, on every system. A data folder that
// cannot be made leaves the program without its log, not without its work.
// The one place that asks where the program runs from.
TInstalacao nomearAplicacao() {
  QCoreApplication::setOrganizationName(QStringLiteral("Tamaskel"));
  QCoreApplication::setApplicationName(QStringLiteral("FTPTamaskel"));
  TInstalacao instalacao = TInstalacao::doUsuario(QCoreApplication::applicationDirPath(),
                                                  QCoreApplication::applicationFilePath());
  try {
    TDiario::abrir(instalacao.arquivoDiario());
    TDonoEnvios::usarPasta(instalacao.pastaDados() + QStringLiteral("/envios"));
  } catch (const Exception&) {
    // The operation that needs the folder says so.
  }
  return instalacao;
}

// A command runs without a window, and without a display.
int linhaDeComando(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  return TLinhaComando(nomearAplicacao(), QCoreApplication::arguments()).executar();
}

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

int janela(int argc, char** argv) {
  TAplicacao aplicacao(argc, argv);
  // No display name: the window systems would append it to every caption.
  const TInstalacao instalacao = nomearAplicacao();
  aplicacao.traduzirQt(instalacao.pastaPrograma());
  TfPrincipal principal(instalacao);
  aplicacao.setManipuladorExcecoes([&principal](const std::exception_ptr& erro) {
    principal.ApplicationEvents1Exception(erro);
  });
  if (qEnvironmentVariableIsSet("TMK_FECHAR_APOS_IDENTIFICAR")) fecharAposIdentificar(principal);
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
