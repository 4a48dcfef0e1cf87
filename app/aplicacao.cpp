#include "app/aplicacao.h"

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (...) {
    if (FManipulador) FManipulador(std::current_exception());
    return false;
  }
}
