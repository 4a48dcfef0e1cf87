#pragma once

#include <QString>

#include "settings/configuracao.h"
#include "settings/implantacao.h"

// Where one run of the program reads and writes: the program's folder, which holds the maker's
// deployment file and, beside an installed system, that system's settings file; and the user's
// folders, made when missing and kept the user's alone (mode 0700): the settings in the
// configuration folder (~/.config/Tamaskel/FTPTamaskel here, %LOCALAPPDATA%\Tamaskel\FTPTamaskel
// on Windows); the drives' tokens, the downloaded manual, the upload locks and the diagnostic log
// in the data folder (~/.local/share/Tamaskel/FTPTamaskel, the same folder on Windows). An
// installed program's folder is not the user's to write: nothing goes there.
// `main` makes the one of the running program; a test makes its own in a folder of its own.
class TInstalacao {
 public:
  struct TPastas {
    QString programa;
    QString configuracao;
    QString dados;
  };

  explicit TInstalacao(TPastas pastas, QString caminhoPrograma = {});
  // The program in `pastaPrograma` (`caminhoPrograma`, its executable) run by this user: the
  // user's folders as the system names them. `main` makes the running program's.
  static TInstalacao doUsuario(QString pastaPrograma, QString caminhoPrograma);

  const QString& pastaPrograma() const { return FPastas.programa; }
  // The executable; empty where none runs from the program's folder (tests).
  const QString& caminhoPrograma() const { return FCaminhoPrograma; }
  QString pastaConfiguracao() const;
  QString pastaDados() const;
  QString arquivoDiario() const;

  TImplantacao implantacao() const;
  // The user's settings. Where none are there yet and an older installation left a settings file
  // beside the program, that one is copied there first: its values are kept. That happens once
  // for the user (recorded beside the file), and an old file that cannot be read is left out with
  // a line in the diagnostic log.
  TArquivoConfiguracao configuracao() const;

 private:
  TPastas FPastas;
  QString FCaminhoPrograma;
};
