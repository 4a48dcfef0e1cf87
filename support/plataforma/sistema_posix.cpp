/*
 * Answers the platform layer's questions about this machine and its network on systems other than
 * Windows, through POSIX calls and BSD sockets. Interface queries go through lerInterfaces, whose
 * list is freed when the returned owner leaves scope, and both the local address and the connected
 * state come from one walk of that list. The TCP probe opens a non-blocking socket owned by
 * TSoquete and starts connect. When the connection is still in progress, esperarConexao waits for
 * the socket to become writable and then reads its pending error.
 */
#ifndef _WIN32

#include "support/plataforma/sistema.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

// The addresses of the interfaces, freed on every path out.
using TInterfaces = std::unique_ptr<ifaddrs, decltype(&freeifaddrs)>;

TInterfaces lerInterfaces() {
  ifaddrs* lista = nullptr;
  // A failed getifaddrs leaves the list null, so callers see an empty walk rather than an error.
  if (getifaddrs(&lista) != 0) lista = nullptr;
  return {lista, &freeifaddrs};
}

class TSoquete {
 public:
  // Non-blocking, so connect returns at once with EINPROGRESS; close-on-exec, so a child process
  // does not inherit it. A descriptor below zero marks a socket that could not be made.
  TSoquete() : FSoquete(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {}
  ~TSoquete() {
    if (FSoquete >= 0) close(FSoquete);
  }
  TSoquete(const TSoquete&) = delete;
  TSoquete& operator=(const TSoquete&) = delete;

  int get() const { return FSoquete; }

 private:
  int FSoquete;
};

// Retries poll when a signal interrupts it; a timeout (0 ready) or an error gives false. A refused
// connection also makes the socket writable, so SO_ERROR must be zero as well.
bool esperarConexao(int soquete, std::chrono::milliseconds limite) {
  pollfd espera{soquete, POLLOUT, 0};
  int prontos = 0;
  do {
    prontos = poll(&espera, 1, static_cast<int>(limite.count()));
  } while (prontos < 0 && errno == EINTR);
  if (prontos != 1) return false;
  int codigo = 0;
  socklen_t tamanho = sizeof codigo;
  return getsockopt(soquete, SOL_SOCKET, SO_ERROR, &codigo, &tamanho) == 0 && codigo == 0;
}

}  // namespace

namespace plataforma {

std::optional<std::string> variavelAmbiente(const std::string& nome) {
  const char* valor = std::getenv(nome.c_str());
  if (valor == nullptr) return std::nullopt;
  return std::string(valor);
}

std::string nomeComputador() {
  char nome[HOST_NAME_MAX + 1] = {};
  // One byte is held back from gethostname and the buffer starts zeroed, so the name is always
  // terminated even when it is cut.
  if (gethostname(nome, sizeof nome - 1) != 0) return {};
  return nome;
}

std::string enderecoIpLocal() {
  const TInterfaces interfaces = lerInterfaces();
  for (const ifaddrs* atual = interfaces.get(); atual != nullptr; atual = atual->ifa_next) {
    if (atual->ifa_addr == nullptr || atual->ifa_addr->sa_family != AF_INET ||
        (atual->ifa_flags & IFF_UP) == 0 || (atual->ifa_flags & IFF_LOOPBACK) != 0)
      continue;
    char texto[INET_ADDRSTRLEN] = {};
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(atual->ifa_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, texto, sizeof texto) != nullptr) return texto;
  }
  return {};
}

bool conectadoARede() {
  // A connection here means only that enderecoIpLocal finds an interface that is up and not
  // loopback with an IPv4 address; no traffic is sent.
  return !enderecoIpLocal().empty();
}

bool computador64Bits() {
  utsname sistema{};
  // Only the machine name x86_64 counts; uname reports the running kernel's machine, not what this
  // program was built for.
  return uname(&sistema) == 0 && std::string(sistema.machine) == "x86_64";
}

bool portaTcpAberta(const std::string& enderecoIpv4, std::uint16_t porta,
                    std::chrono::milliseconds limite) {
  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_port = htons(porta);
  // inet_pton takes only dotted IPv4 text, so a host name or a malformed address gives false
  // before any socket is made.
  if (inet_pton(AF_INET, enderecoIpv4.c_str(), &destino.sin_addr) != 1) return false;
  const TSoquete soquete;
  if (soquete.get() < 0) return false;
  // A connect that completes at once needs no wait; any error other than EINPROGRESS means the
  // port did not answer.
  if (connect(soquete.get(), reinterpret_cast<const sockaddr*>(&destino), sizeof destino) == 0)
    return true;
  return errno == EINPROGRESS && esperarConexao(soquete.get(), limite);
}

}  // namespace plataforma

#endif
