#include "settings/pastas_usuario.h"

#include <QDir>
#include <QStandardPaths>

#include "support/excecoes.h"

namespace {

QString pasta(QStandardPaths::StandardLocation local) {
  QString caminho = QStandardPaths::writableLocation(local);
  if (caminho.isEmpty() || !QDir().mkpath(caminho))
    throw EUserException(
        QStringLiteral("Não foi possível criar a pasta de arquivos do usuário %1.").arg(caminho));
  return caminho;
}

}  // namespace

QString PastaConfiguracaoUsuario() {
  return pasta(QStandardPaths::AppConfigLocation);
}

QString PastaDadosUsuario() {
  return pasta(QStandardPaths::AppLocalDataLocation);
}

QString ArquivoDiario() {
  return PastaDadosUsuario() + QStringLiteral("/FTPTamaskel.log");
}
