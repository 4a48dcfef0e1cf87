#include "app/aplicacao.h"

#include <QLibraryInfo>
#include <QLocale>

// Beside the program where it brings its own (Windows), otherwise where the system keeps Qt's.
// Without one Qt speaks English, and the program still works.
TAplicacao::TAplicacao(int& argc, char** argv) : QApplication(argc, argv) {
  const QLocale portugues(QLocale::Portuguese, QLocale::Brazil);
  for (const QString& pasta : {applicationDirPath() + QStringLiteral("/translations"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)}) {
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
    if (FManipulador) FManipulador(std::current_exception());
    return false;
  }
}
