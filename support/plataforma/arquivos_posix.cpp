#ifndef _WIN32

#include "support/plataforma/arquivos.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "support/plataforma/erros.h"

namespace plataforma {

namespace {

[[noreturn]] void falhar(const std::string& operacao) {
  throw EPlataforma(operacao + ": " + std::strerror(errno));
}

}  // namespace

void restringirAoDono(const std::string& caminho) {
  if (chmod(caminho.c_str(), S_IRUSR | S_IWUSR) != 0) falhar("chmod " + caminho);
}

void restringirAoDono(int descritor) {
  if (fchmod(descritor, S_IRUSR | S_IWUSR) != 0) falhar("fchmod");
}

}  // namespace plataforma

#endif
