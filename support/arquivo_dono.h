#pragma once

#include <QByteArray>
#include <QString>

// Writes `dados` to `caminho` through a QSaveFile, so the old file stands until the new one is
// whole. With `soDono` the file is readable and writable by the user running the program only
// (set on the temporary before anything is written to it): on Windows an access list with that
// user alone, not inherited from the folder; elsewhere mode 0600. Empty on success, otherwise the
// system's reason.
QString GravarArquivoSeguro(const QString& caminho, const QByteArray& dados, bool soDono);
