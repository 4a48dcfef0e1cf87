/*
 * Loads Qt's own Brazilian Portuguese texts from the first folder that has them. Catches any
 * exception that escapes an event handler and passes it to the installed handler.
 */
#include "app/aplicacao.h"

#include <QLibraryInfo>
#include <QLocale>

void TAplicacao::traduzirQt(const QString& pastaPrograma) {
  const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
  for (const QString& pasta : {pastaPrograma + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
    // load returns false when the folder has no matching file. The program's folder is tried
    // before the system's, and the first match is installed.
    if (FTraducaoQt.load(portugues, QStringLiteral("qtbase"), QStringLiteral("_"), pasta)) {
      installTranslator(&FTraducaoQt);
      return;
    }
  }
}

bool TAplicacao::notify(QObject* receptor, QEvent* evento) {
  try {
    return QApplication::notify(receptor, evento);
  } catch (...) {
    // With no handler set, the exception is swallowed. Returning false reports the event as not
    // handled.
    if (FManipulador) FManipulador(std::current_exception());
    return false;
  }
}
