#pragma once

#include <QString>

// Where the files of the user running the program live, made when missing and kept the user's
// alone (mode 0700): the settings in the configuration folder (~/.config/Tamaskel/FTPTamaskel
// here, %LOCALAPPDATA%\Tamaskel\FTPTamaskel on Windows); the drives' tokens, the downloaded
// manual and the diagnostic log (ArquivoDiario, see support/diario.h) in the local data folder
// (~/.local/share/Tamaskel/FTPTamaskel, the same folder on Windows). Beside the program only the
// maker's deployment file stays: an installed program's folder is not the user's to write.
QString PastaConfiguracaoUsuario();
QString PastaDadosUsuario();
QString ArquivoDiario();
