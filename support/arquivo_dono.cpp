#include "support/arquivo_dono.h"

#include <QFileDevice>

#include "support/plataforma/arquivos.h"
#include "support/plataforma/erros.h"

bool RestringirAoDono(QFileDevice& arquivo, QString& motivo) {
  try {
    plataforma::restringirAoDono(arquivo.handle());
    return true;
  } catch (const EPlataforma& erro) {
    motivo = QString::fromUtf8(erro.what());
    return false;
  }
}
