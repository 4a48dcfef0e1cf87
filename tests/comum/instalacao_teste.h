#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include "settings/instalacao.h"

// An installation of a test's own in a temporary folder: the program's folder (where a test puts
// a system's settings file or the deployment file) and the user's configuration and data folders.
// Tests of one program each have theirs, so they run side by side.
class TInstalacaoTeste {
 public:
  TInstalacaoTeste()
      : FInstalacao({FPasta.filePath(QStringLiteral("programa")),
                     FPasta.filePath(QStringLiteral("configuracao")),
                     FPasta.filePath(QStringLiteral("dados"))},
                    QCoreApplication::applicationFilePath()) {
    QDir().mkpath(FInstalacao.pastaPrograma());
  }

  const TInstalacao& instalacao() const { return FInstalacao; }
  const QString& pastaPrograma() const { return FInstalacao.pastaPrograma(); }
  QString beiraDoPrograma(const QString& nome) const {
    return QDir(FInstalacao.pastaPrograma()).filePath(nome);
  }
  QString arquivoImplantacao() const {
    return beiraDoPrograma(QStringLiteral("FTPTamaskel.deploy"));
  }
  // The user's settings file, as the program reads it.
  QString arquivoConfiguracao() const {
    return TArquivoConfiguracao::tomarAntigo(FInstalacao.pastaConfiguracao(),
                                             FInstalacao.pastaPrograma());
  }
  TArquivoConfiguracao configuracao() const { return FInstalacao.configuracao(); }
  TImplantacao implantacao() const { return FInstalacao.implantacao(); }

 private:
  QTemporaryDir FPasta;
  TInstalacao FInstalacao;
};
