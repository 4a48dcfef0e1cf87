#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

// Every test runs offscreen inside one application object, as the program's own code expects,
// with user folders of its process's own: the two suites run side by side, and nothing a run
// saves reaches the next one.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir usuario;
  for (const char* variavel : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    qputenv(variavel, usuario.filePath(QLatin1String(variavel)).toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
