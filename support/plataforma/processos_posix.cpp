#ifndef _WIN32

#include "support/plataforma/processos.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <thread>

#include "support/plataforma/erros.h"

namespace {

QString pastaDoProcesso(std::uint32_t processo) {
  return QStringLiteral("/proc/%1").arg(processo);
}

// The executable's path; empty when the system does not show it (another user's process, a
// kernel thread).
QString caminhoDoProcesso(std::uint32_t processo) {
  return QFileInfo(pastaDoProcesso(processo) + QStringLiteral("/exe")).symLinkTarget();
}

// The file name of the executable, or the kernel's (shortened) name when its path is hidden.
QString nomeDoProcesso(std::uint32_t processo) {
  const QString caminho = caminhoDoProcesso(processo);
  if (!caminho.isEmpty()) return QFileInfo(caminho).fileName();
  QFile comando(pastaDoProcesso(processo) + QStringLiteral("/comm"));
  return comando.open(QIODevice::ReadOnly) ? QString::fromUtf8(comando.readAll()).trimmed()
                                           : QString();
}

std::vector<std::uint32_t> numerosEm(const QString& pasta) {
  std::vector<std::uint32_t> numeros;
  for (const QString& nome : QDir(pasta).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool numero = false;
    const uint valor = nome.toUInt(&numero);
    if (numero) numeros.push_back(valor);
  }
  return numeros;
}

std::vector<std::string> argumentos(const std::string& programa, const std::string& parametros) {
  std::vector<std::string> lista{programa};
  for (const QString& argumento : QProcess::splitCommand(QString::fromStdString(parametros)))
    lista.push_back(argumento.toStdString());
  return lista;
}

void esperarFim(pid_t processo) {
  int estado = 0;
  while (waitpid(processo, &estado, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

namespace plataforma {

std::vector<std::uint32_t> processosDoPrograma(const std::string& programa) {
  const QString procurado = QString::fromStdString(programa);
  const bool porCaminho = procurado.contains(u'/');
  std::vector<std::uint32_t> encontrados;
  for (const std::uint32_t processo : numerosEm(QStringLiteral("/proc"))) {
    const QString nome = porCaminho ? caminhoDoProcesso(processo) : nomeDoProcesso(processo);
    if (!nome.isEmpty() && nome.compare(procurado, Qt::CaseInsensitive) == 0)
      encontrados.push_back(processo);
  }
  return encontrados;
}

std::string linhaDeComando(std::uint32_t processo) {
  QFile linha(pastaDoProcesso(processo) + QStringLiteral("/cmdline"));
  if (!linha.open(QIODevice::ReadOnly))
    throw EPlataforma("processo " + std::to_string(processo) + " não encontrado");
  // The arguments are kept apart by NULs, the last one ended by one.
  QByteArray argumentos = linha.readAll();
  if (argumentos.endsWith('\0')) argumentos.chop(1);
  return argumentos.replace('\0', ' ').toStdString();
}

bool terminarProcesso(std::uint32_t processo) {
  return processo > 0 && kill(static_cast<pid_t>(processo), SIGKILL) == 0;
}

std::vector<std::uint32_t> threadsDoProcesso(std::uint32_t processo) {
  return numerosEm(pastaDoProcesso(processo) + QStringLiteral("/task"));
}

// There is no console window to show or hide here.
bool iniciarProcesso(const std::string& programa, const std::string& parametros, bool /*mostrar*/,
                     bool esperar) {
  const std::vector<std::string> lista = argumentos(programa, parametros);
  std::vector<char*> argv;
  argv.reserve(lista.size() + 1);
  for (const std::string& argumento : lista) argv.push_back(const_cast<char*>(argumento.c_str()));
  argv.push_back(nullptr);
  pid_t processo = 0;
  if (posix_spawnp(&processo, programa.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
    return false;
  // A child nobody waits for would stay a zombie until this program ends.
  if (esperar)
    esperarFim(processo);
  else
    std::thread(esperarFim, processo).detach();
  return true;
}

}  // namespace plataforma

#endif
