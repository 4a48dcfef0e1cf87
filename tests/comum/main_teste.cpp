#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace {

// The Firebird client, once loaded, keeps threads of its own that its cleanup at exit wakes and
// ends; LeakSanitizer's check at exit, stopping every thread, can crash on one ending under it.
// Shutting the client down here, before exit, lets those threads end first.
void EncerrarClienteFirebird() {
#ifdef Q_OS_LINUX
  void* biblioteca = dlopen("libfbclient.so.2", RTLD_LAZY | RTLD_NOLOAD);
  if (biblioteca == nullptr) return;
  using TFbShutdown = int (*)(unsigned int, int);
  constexpr unsigned int kEsperaMs = 5000;
  constexpr int kAplicacaoEncerrada = -3;  // fb_shutrsn_app_stopped
  if (auto* encerrar = reinterpret_cast<TFbShutdown>(dlsym(biblioteca, "fb_shutdown")))
    encerrar(kEsperaMs, kAplicacaoEncerrada);
  dlclose(biblioteca);
#endif
}

}  // namespace

// Every test runs offscreen inside one application object, as the program's own code expects,
// with user folders of its process's own: the two suites run side by side, and nothing a run
// saves reaches the next one.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  const QTemporaryDir usuario;
  for (const char* variavel : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"})
    qputenv(variavel, usuario.filePath(QLatin1String(variavel)).toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  int resultado = 0;
  {
    const QApplication app(argc, argv);
    resultado = RUN_ALL_TESTS();
  }
  EncerrarClienteFirebird();
  return resultado;
}
