#pragma once

#include <QString>
#include <QStringList>

// Who this process's upload temporaries belong to: a mark of the process in their names, and a
// lock file in the user's data folder that lives as long as the process. Two processes never
// write into one temporary. A mark whose lock file is here but held by nobody was left by a
// process of this user that is gone (killed, crashed, the computer turned off): this process takes
// that mark over, and with it the right to resume its temporaries. A temporary of a living process,
// or of another user or computer, is never touched.
class TDonoEnvios {
 public:
  // Where the lock files go. Until it is set, no mark is taken over.
  static void usarPasta(const QString& pasta);
  // This process's mark, made at the first call: a few letters and digits.
  static QString marca();
  // The marks this process may resume: its own first, then those it took over from processes that
  // are gone.
  static QStringList marcasProprias();
};
