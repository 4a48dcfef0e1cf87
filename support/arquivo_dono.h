#pragma once

#include <QString>

class QFileDevice;

// Leaves the open file (a QSaveFile's temporary, before anything is written to it) readable and
// writable by the user running the program only: on Windows an access list with that user alone,
// not inherited from the folder; elsewhere mode 0600. False, with the system's reason in
// `motivo`, when the system refuses.
bool RestringirAoDono(QFileDevice& arquivo, QString& motivo);
