#pragma once

#include <QString>

// The maker's fixed values for one installation ("FTPTamaskel.deploy" beside the executable):
// hosts, accounts and passwords that installers ship and the source code never holds.
// A missing file or key is not fatal; the operation that needs the value says what is missing.
class TImplantacao {
 public:
  // The deployment file (FTPTamaskel.deploy beside the program: TInstalacao::implantacao).
  explicit TImplantacao(QString caminho);

  // The value, or empty when the file or the key is missing.
  QString valor(const QString& secao, const QString& chave) const;

  // The value; raises EUserException naming the key (never a value) when it is missing or empty.
  QString exigir(const QString& secao, const QString& chave) const;

 private:
  QString FCaminho;
};
