#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>
#include <string_view>

// What the Windows forms of the platform layer share: text conversion, handles, errors.
namespace plataforma_windows {

std::wstring largo(std::string_view utf8);
std::string utf8(std::wstring_view texto);

// The system's message for an error code, without its line break.
std::string mensagemSistema(DWORD codigo);
// "<operacao>: <the system's message for the last error>".
[[noreturn]] void falhar(const std::string& operacao, DWORD codigo = GetLastError());

// Closes a kernel handle on every path out.
class TAlca {
 public:
  explicit TAlca(HANDLE alca) : FAlca(alca) {}
  ~TAlca() {
    if (valida()) CloseHandle(FAlca);
  }
  TAlca(const TAlca&) = delete;
  TAlca& operator=(const TAlca&) = delete;

  bool valida() const { return FAlca != nullptr && FAlca != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return FAlca; }

 private:
  HANDLE FAlca;
};

// Case-insensitive as Windows compares file names.
bool mesmoNome(std::wstring_view a, std::wstring_view b);

}  // namespace plataforma_windows

#endif
