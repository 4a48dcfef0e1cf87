#pragma once

#include <QString>

// A remote file the program transfers, deletes or links is named by one path segment inside the
// client folder. Servers and URL layers read "/", "\" and ".." as steps to elsewhere (libcurl
// folds "a/../b" before the server sees it, while SIZE gets the name as written), and control
// characters end command lines: such a name could touch another file than the one shown.
bool NomeRemotoSeguro(const QString& nome);

// Raises EUserWarning, saying why, for a name NomeRemotoSeguro refuses.
void ValidarNomeRemoto(const QString& nome);

// The name the `numero`-th older copy of the file `nome` takes beside it: "qmrt_backup.fbk" ->
// "qmrt_backup.anterior-1.fbk". The extension stays, so it lists and checks as the file does.
QString GeracaoAnterior(const QString& nome, int numero);
