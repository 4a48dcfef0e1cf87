/*
 * Gives the same machine and network facts on Windows through Winsock, IP Helper, WinINet and the
 * wide-character Win32 calls, turning every text into UTF-8 with utf8 and largo. Winsock is
 * started once per process by iniciarSoquetes before the first socket. The probe makes a TSoquete,
 * switches it to non-blocking and waits in esperarConexao. The local address reads the adapter
 * list into a byte buffer sized by GetAdaptersAddresses and walks the linked entries inside it.
 * Failures that are not expected answers raise EPlataforma through falhar.
 */
#ifdef _WIN32

#include "support/plataforma/sistema.h"

// winsock2 before windows.h, which would bring the old winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <iphlpapi.h>
#include <windows.h>
#include <wininet.h>

#include <vector>

#include "support/plataforma/texto_windows.h"

using namespace plataforma_windows;

namespace {

// Windows sockets for the whole run, started on first use.
void iniciarSoquetes() {
  // The lambda runs only once, as a function-local static; a failed start is remembered, so each
  // later call raises again instead of retrying.
  static const bool iniciados = [] {
    WSADATA dados;
    return WSAStartup(MAKEWORD(2, 2), &dados) == 0;
  }();
  if (!iniciados) falhar("WSAStartup", static_cast<DWORD>(WSAGetLastError()));
}

class TSoquete {
 public:
  TSoquete() : FSoquete(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {}
  ~TSoquete() {
    if (FSoquete != INVALID_SOCKET) closesocket(FSoquete);
  }
  TSoquete(const TSoquete&) = delete;
  TSoquete& operator=(const TSoquete&) = delete;

  SOCKET get() const { return FSoquete; }

 private:
  SOCKET FSoquete;
};

// A failed connect is reported in the error set, so the socket must be in the write set to count,
// and SO_ERROR is still checked to be zero.
bool esperarConexao(SOCKET soquete, std::chrono::milliseconds limite) {
  fd_set escrita;
  fd_set erro;
  FD_ZERO(&escrita);
  FD_ZERO(&erro);
  FD_SET(soquete, &escrita);
  FD_SET(soquete, &erro);
  const auto ms = limite.count();
  // The limit is split into seconds and microseconds: 2500 ms gives {2, 500000}.
  timeval espera{static_cast<long>(ms / 1000), static_cast<long>(ms % 1000 * 1000)};
  if (select(0, nullptr, &escrita, &erro, &espera) != 1 || !FD_ISSET(soquete, &escrita))
    return false;
  int codigo = 0;
  int tamanho = sizeof codigo;
  return getsockopt(soquete, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&codigo), &tamanho) ==
             0 &&
         codigo == 0;
}

std::vector<BYTE> lerAdaptadores() {
  // Starts with 16 KiB; on ERROR_BUFFER_OVERFLOW the call writes the size it needs into tamanho,
  // so the loop resizes to that and asks again until the list fits.
  ULONG tamanho = 16 * 1024;
  std::vector<BYTE> dados;
  ULONG codigo = ERROR_BUFFER_OVERFLOW;
  while (codigo == ERROR_BUFFER_OVERFLOW) {
    dados.resize(tamanho);
    codigo = GetAdaptersAddresses(
        AF_INET, GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER,
        nullptr, reinterpret_cast<PIP_ADAPTER_ADDRESSES>(dados.data()), &tamanho);
  }
  // ERROR_NO_DATA means no IPv4 adapter; the empty buffer makes enderecoIpLocal return empty text.
  if (codigo == ERROR_NO_DATA) return {};
  if (codigo != ERROR_SUCCESS) falhar("GetAdaptersAddresses", codigo);
  return dados;
}

std::string textoEndereco(const SOCKADDR* endereco) {
  char texto[INET_ADDRSTRLEN] = {};
  const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(endereco);
  // An address that cannot be formatted gives empty text.
  return inet_ntop(AF_INET, &ipv4->sin_addr, texto, sizeof texto) != nullptr ? texto : "";
}

}  // namespace

namespace plataforma {

std::optional<std::string> variavelAmbiente(const std::string& nome) {
  const std::wstring largoNome = largo(nome);
  std::wstring valor(64, L'\0');
  for (;;) {
    // Clearing the last error first tells a missing variable (ERROR_ENVVAR_NOT_FOUND, nullopt)
    // from one set to empty text, which also returns 0 and so gives "".
    SetLastError(ERROR_SUCCESS);
    const DWORD tamanho =
        GetEnvironmentVariableW(largoNome.c_str(), valor.data(), static_cast<DWORD>(valor.size()));
    if (tamanho == 0)
      return GetLastError() == ERROR_ENVVAR_NOT_FOUND ? std::nullopt
                                                      : std::optional<std::string>("");
    // On success the length excludes the terminator and is below the buffer size; when too small,
    // the call returns the size needed including it. A 100-character value first returns 101 from
    // the 64-unit buffer, the buffer grows to 101 and the next call returns 100.
    if (tamanho < valor.size()) return utf8(std::wstring_view(valor.data(), tamanho));
    valor.resize(tamanho);
  }
}

std::string nomeComputador() {
  wchar_t nome[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD tamanho = MAX_COMPUTERNAME_LENGTH + 1;
  // On success tamanho holds the name's length without the terminator; a failure raises
  // EPlataforma instead of giving empty text.
  if (!GetComputerNameW(nome, &tamanho)) falhar("GetComputerName");
  return utf8(std::wstring_view(nome, tamanho));
}

std::string enderecoIpLocal() {
  std::vector<BYTE> dados = lerAdaptadores();
  if (dados.empty()) return {};
  for (auto* adaptador = reinterpret_cast<PIP_ADAPTER_ADDRESSES>(dados.data());
       adaptador != nullptr; adaptador = adaptador->Next) {
    // Takes the first unicast address of the first adapter that is up and not loopback; the list
    // holds IPv4 only, since lerAdaptadores asked for AF_INET.
    if (adaptador->OperStatus != IfOperStatusUp || adaptador->IfType == IF_TYPE_SOFTWARE_LOOPBACK ||
        adaptador->FirstUnicastAddress == nullptr)
      continue;
    return textoEndereco(adaptador->FirstUnicastAddress->Address.lpSockaddr);
  }
  return {};
}

bool conectadoARede() {
  DWORD estado = 0;
  // WinINet's answer alone decides; the flags written into estado are not looked at.
  return InternetGetConnectedState(&estado, 0) != FALSE;
}

bool computador64Bits() {
  SYSTEM_INFO sistema;
  // GetNativeSystemInfo reports the real processor even for a 32-bit program running under WOW64.
  GetNativeSystemInfo(&sistema);
  return sistema.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64;
}

bool portaTcpAberta(const std::string& enderecoIpv4, std::uint16_t porta,
                    std::chrono::milliseconds limite) {
  sockaddr_in destino{};
  destino.sin_family = AF_INET;
  destino.sin_port = htons(porta);
  if (inet_pton(AF_INET, enderecoIpv4.c_str(), &destino.sin_addr) != 1) return false;
  // Winsock is started only after the address text is accepted, so bad text never starts it.
  iniciarSoquetes();
  const TSoquete soquete;
  if (soquete.get() == INVALID_SOCKET) return false;
  u_long semBloqueio = 1;
  // Non-blocking mode makes connect return WSAEWOULDBLOCK at once, so limite and not the system's
  // own timeout bounds the wait.
  if (ioctlsocket(soquete.get(), FIONBIO, &semBloqueio) != 0) return false;
  if (connect(soquete.get(), reinterpret_cast<const sockaddr*>(&destino), sizeof destino) == 0)
    return true;
  return WSAGetLastError() == WSAEWOULDBLOCK && esperarConexao(soquete.get(), limite);
}

}  // namespace plataforma

#endif
