/*
 * Implements the helpers the Windows forms share: UTF-8 to UTF-16 and back, each by asking the
 * size first and converting second; the system's message for an error code; the exception raised
 * for a failed call; and ordinal name comparison ignoring case.
 */
#ifdef _WIN32

#include "support/plataforma/texto_windows.h"

#include "support/plataforma/erros.h"

namespace plataforma_windows {

std::wstring largo(std::string_view utf8) {
  // Empty input returns at once, since a zero length makes the conversion call fail.
  if (utf8.empty()) return {};
  const int tamanho = static_cast<int>(utf8.size());
  // The first call, with no buffer, returns the UTF-16 units needed; the second fills a string of
  // exactly that size. The explicit length means no terminator is counted or written.
  const int caracteres = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), tamanho, nullptr, 0);
  std::wstring texto(static_cast<size_t>(caracteres), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), tamanho, texto.data(), caracteres);
  return texto;
}

std::string utf8(std::wstring_view texto) {
  if (texto.empty()) return {};
  const int tamanho = static_cast<int>(texto.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, texto.data(), tamanho, nullptr, 0, nullptr, nullptr);
  std::string resultado(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.data(), tamanho, resultado.data(), bytes, nullptr, nullptr);
  return resultado;
}

std::string mensagemSistema(DWORD codigo) {
  wchar_t* mensagem = nullptr;
  // The system allocates the buffer, freed with LocalFree; the returned size excludes the
  // terminator.
  const DWORD tamanho = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, codigo, 0, reinterpret_cast<LPWSTR>(&mensagem), 0, nullptr);
  std::wstring texto = tamanho > 0 ? std::wstring(mensagem, tamanho) : std::wstring();
  LocalFree(mensagem);
  while (!texto.empty() && (texto.back() == L'\n' || texto.back() == L'\r')) texto.pop_back();
  // A code with no system text, say n, gives "erro n".
  if (texto.empty()) texto = L"erro " + std::to_wstring(codigo);
  return utf8(texto);
}

void falhar(const std::string& operacao, DWORD codigo) {
  throw EPlataforma(operacao + ": " + mensagemSistema(codigo));
}

bool mesmoNome(std::wstring_view a, std::wstring_view b) {
  // TRUE makes the comparison ignore case; explicit lengths let the views go without a terminator.
  return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace plataforma_windows

#endif
