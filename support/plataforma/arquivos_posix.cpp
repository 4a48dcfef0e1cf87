#ifndef _WIN32

#include "support/plataforma/arquivos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "support/plataforma/erros.h"

namespace plataforma {

namespace {

[[noreturn]] void falhar(const std::string& operacao) {
  throw EPlataforma(operacao + ": " + std::strerror(errno));
}

// Closes the descriptor on every path out.
class TDescritor {
 public:
  explicit TDescritor(int descritor) : FDescritor(descritor) {}
  ~TDescritor() {
    if (FDescritor >= 0) ::close(FDescritor);
  }
  TDescritor(const TDescritor&) = delete;
  TDescritor& operator=(const TDescritor&) = delete;

  int get() const { return FDescritor; }
  int soltar() { return std::exchange(FDescritor, -1); }
  void fechar() {
    if (::close(soltar()) != 0) falhar("close");
  }

 private:
  int FDescritor;
};

void gravarTudo(int descritor, std::string_view dados) {
  while (!dados.empty()) {
    const ssize_t gravados = ::write(descritor, dados.data(), dados.size());
    if (gravados < 0 && errno == EINTR) continue;
    if (gravados <= 0) falhar("write");
    dados.remove_prefix(static_cast<size_t>(gravados));
  }
}

}  // namespace

void restringirAoDono(const std::string& caminho) {
  if (chmod(caminho.c_str(), S_IRUSR | S_IWUSR) != 0) falhar("chmod " + caminho);
}

// O_EXCL creates or fails, a link in the way included. The umask can only take rights away: the
// owner's are given back, so the file reads as restringirAoDono leaves one.
int criarSoDoDono(const std::string& caminho) {
  TDescritor descritor(
      ::open(caminho.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (descritor.get() < 0) falhar("open " + caminho);
  if (fchmod(descritor.get(), S_IRUSR | S_IWUSR) != 0) falhar("fchmod " + caminho);
  return descritor.soltar();
}

void gravarSoDoDono(const std::string& caminho, std::string_view dados) {
  const std::string temporario = nomeTemporarioAoLado(caminho);
  TDescritor descritor(criarSoDoDono(temporario));
  try {
    gravarTudo(descritor.get(), dados);
    if (fsync(descritor.get()) != 0) falhar("fsync " + temporario);
    descritor.fechar();
    if (std::rename(temporario.c_str(), caminho.c_str()) != 0) falhar("rename " + caminho);
  } catch (...) {
    ::unlink(temporario.c_str());
    throw;
  }
}

// O_NONBLOCK keeps a FIFO put there from holding the open; it changes nothing for a plain file.
int abrirParteRetomavel(const std::string& caminho) {
  TDescritor descritor(
      ::open(caminho.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  struct stat estado {};
  if (descritor.get() < 0 || fstat(descritor.get(), &estado) != 0 || !S_ISREG(estado.st_mode) ||
      estado.st_uid != geteuid() || estado.st_nlink != 1)
    return -1;
  return descritor.soltar();
}

}  // namespace plataforma

#endif
