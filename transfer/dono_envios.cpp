#include "transfer/dono_envios.h"

#include <QDir>
#include <QLockFile>
#include <QRandomGenerator>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr int LetrasMarca = 8;
const QString ExtensaoTrava = QStringLiteral(".lock");

// One per process; uploads run on a worker thread, the folder is set on the main one.
struct TEstadoDono {
  std::mutex trava;
  QString pasta;
  QString marca;
  // The locks held: this process's own, and those of the gone processes it took over.
  std::map<QString, std::unique_ptr<QLockFile>> travas;
};

TEstadoDono& estado() {
  static TEstadoDono unico;
  return unico;
}

QString novaMarca() {
  static const char Letras[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  QString marca;
  for (int i = 0; i < LetrasMarca; ++i)
    marca += QLatin1Char(Letras[QRandomGenerator::system()->bounded(36)]);
  return marca;
}

// The lock of `marca`, held, or nothing when another living process holds it.
std::unique_ptr<QLockFile> travar(const QString& pasta, const QString& marca) {
  auto trava = std::make_unique<QLockFile>(QDir(pasta).filePath(marca + ExtensaoTrava));
  trava->setStaleLockTime(0);
  return trava->tryLock(0) ? std::move(trava) : nullptr;
}

QString marcaTravada(TEstadoDono& dono) {
  if (dono.marca.isEmpty()) {
    dono.marca = novaMarca();
    if (!dono.pasta.isEmpty())
      if (std::unique_ptr<QLockFile> trava = travar(dono.pasta, dono.marca))
        dono.travas[dono.marca] = std::move(trava);
  }
  return dono.marca;
}

}  // namespace

void TDonoEnvios::usarPasta(const QString& pasta) {
  TEstadoDono& dono = estado();
  const std::scoped_lock guarda(dono.trava);
  if (QDir().mkpath(pasta)) dono.pasta = pasta;
}

QString TDonoEnvios::marca() {
  TEstadoDono& dono = estado();
  const std::scoped_lock guarda(dono.trava);
  return marcaTravada(dono);
}

// A lock file whose process is gone is taken (QLockFile knows a dead holder by its pid); it stays
// held to this process's end, then goes with it.
QStringList TDonoEnvios::marcasProprias() {
  TEstadoDono& dono = estado();
  const std::scoped_lock guarda(dono.trava);
  QStringList marcas{marcaTravada(dono)};
  if (dono.pasta.isEmpty()) return marcas;
  for (const QFileInfo& arquivo :
       QDir(dono.pasta).entryInfoList({QLatin1Char('*') + ExtensaoTrava}, QDir::Files)) {
    const QString marca = arquivo.completeBaseName();
    if (dono.travas.count(marca) == 0)
      if (std::unique_ptr<QLockFile> trava = travar(dono.pasta, marca))
        dono.travas[marca] = std::move(trava);
  }
  for (const auto& [marca, trava] : dono.travas)
    if (marca != dono.marca) marcas << marca;
  return marcas;
}
