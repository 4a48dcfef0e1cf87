#pragma once

#include <QByteArray>
#include <QString>

// Writes `dados` to `caminho` through a temporary beside it, renamed over the file once whole, so
// the old file stands until the new one is complete. With `soDono` the file is readable and
// writable by the user running the program only, and so is its temporary from its creation: on
// Windows an access list with that user alone, not inherited from the folder; elsewhere mode
// 0600. Otherwise a new file gets the user's usual mode and a replaced one keeps its own. Empty
// on success, otherwise the system's reason.
QString GravarArquivoSeguro(const QString& caminho, const QByteArray& dados, bool soDono);
