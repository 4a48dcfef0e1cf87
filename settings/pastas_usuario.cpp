#include "settings/pastas_usuario.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/excecoes.h"

namespace {

// They hold passwords, tokens and the diagnostic log: the user's alone, whatever the umask (or an
// earlier version) made them. Nothing is written in one before this.
QString pasta(QStandardPaths::StandardLocation local) {
  QString caminho = QStandardPaths::writableLocation(local);
  if (caminho.isEmpty() || !QDir().mkpath(caminho) ||
      !QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    throw EFalhaLocal(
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
