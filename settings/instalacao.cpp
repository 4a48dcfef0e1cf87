/*
 * Works out where one run reads and writes, and hands out the deployment and settings objects for
 * those places. Each call that asks for the user's configuration or data folder creates that
 * folder and makes it owner-only. configuracao goes through this step before tomarAntigo writes in
 * the folder.
 */
#include "settings/instalacao.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/excecoes.h"

namespace {

// They hold passwords, tokens and the diagnostic log: the user's alone, whatever the umask (or an
// earlier version) made them. Nothing is written in one before this.
QString pastaDoUsuario(const QString& caminho) {
  // mkpath also succeeds for a folder that already exists. An empty path, meaning the system named
  // no writable place, fails just like a failed creation or permission change.
  if (caminho.isEmpty() || !QDir().mkpath(caminho) ||
      !QFile::setPermissions(caminho, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
    throw EFalhaLocal(
        QStringLiteral("Não foi possível criar a pasta de arquivos do usuário %1.").arg(caminho));
  return caminho;
}

}  // namespace

TInstalacao::TInstalacao(TPastas pastas, QString caminhoPrograma)
    : FPastas(std::move(pastas)), FCaminhoPrograma(std::move(caminhoPrograma)) {}

TInstalacao TInstalacao::doUsuario(QString pastaPrograma, QString caminhoPrograma) {
  return TInstalacao(
      {.programa = std::move(pastaPrograma),
       .configuracao = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation),
       .dados = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)},
      std::move(caminhoPrograma));
}

QString TInstalacao::pastaConfiguracao() const {
  return pastaDoUsuario(FPastas.configuracao);
}

QString TInstalacao::pastaDados() const {
  return pastaDoUsuario(FPastas.dados);
}

QString TInstalacao::arquivoDiario() const {
  // Going through pastaDados makes sure the folder exists before anything writes the log.
  return pastaDados() + QStringLiteral("/FTPTamaskel.log");
}

TImplantacao TInstalacao::implantacao() const {
  return TImplantacao(QDir(FPastas.programa).filePath(QStringLiteral("FTPTamaskel.deploy")));
}

TArquivoConfiguracao TInstalacao::configuracao() const {
  return TArquivoConfiguracao(
      TArquivoConfiguracao::tomarAntigo(pastaConfiguracao(), FPastas.programa));
}
