/*
 * Reads and writes string values of the Windows registry, each key held by a TChave that closes it
 * on every return. Reading tells a missing key or value, which gives an empty result, apart from
 * any other error, which goes to falhar. Writing returns false when the key cannot be opened or
 * created, and goes to falhar when the write itself fails.
 */
#ifdef _WIN32

#include "support/plataforma/registro_windows.h"

#include "support/plataforma/texto_windows.h"

namespace plataforma_windows {

namespace {

// Closes a registry key on every path out.
class TChave {
 public:
  TChave() = default;
  ~TChave() {
    if (FChave != nullptr) RegCloseKey(FChave);
  }
  TChave(const TChave&) = delete;
  TChave& operator=(const TChave&) = delete;

  HKEY* endereco() { return &FChave; }
  HKEY get() const { return FChave; }

 private:
  HKEY FChave = nullptr;
};

bool ausente(LSTATUS codigo) {
  return codigo == ERROR_FILE_NOT_FOUND || codigo == ERROR_PATH_NOT_FOUND;
}

}  // namespace

std::optional<std::wstring> lerTextoRegistro(HKEY raiz, const std::wstring& chave,
                                             const std::wstring& valor, REGSAM vista) {
  // RRF_NOEXPAND returns REG_EXPAND_SZ text with its %VARIABLES% left unexpanded.
  constexpr DWORD Tipos = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
  TChave aberta;
  const LSTATUS abriu =
      RegOpenKeyExW(raiz, chave.c_str(), 0, KEY_QUERY_VALUE | vista, aberta.endereco());
  if (ausente(abriu)) return std::nullopt;
  if (abriu != ERROR_SUCCESS) falhar("RegOpenKeyEx", static_cast<DWORD>(abriu));
  DWORD bytes = 0;
  LSTATUS codigo = ERROR_MORE_DATA;
  std::wstring texto;
  // The value may grow between the two calls.
  while (codigo == ERROR_MORE_DATA) {
    // With a null buffer the call only reports the size in bytes.
    codigo = RegGetValueW(aberta.get(), nullptr, valor.c_str(), Tipos, nullptr, nullptr, &bytes);
    if (codigo != ERROR_SUCCESS) break;
    // One spare character keeps the text NUL-terminated even when the stored value lacks a
    // terminator: 10 bytes give 5 + 1 = 6 characters.
    texto.assign(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(texto.size() * sizeof(wchar_t));
    // If the value grew after the size query, ERROR_MORE_DATA runs the loop again with the new
    // size.
    codigo =
        RegGetValueW(aberta.get(), nullptr, valor.c_str(), Tipos, nullptr, texto.data(), &bytes);
  }
  if (ausente(codigo)) return std::nullopt;
  if (codigo != ERROR_SUCCESS) falhar("RegGetValue", static_cast<DWORD>(codigo));
  // Cuts at the first NUL, dropping the terminator and the spare slot.
  texto.resize(wcsnlen(texto.c_str(), texto.size()));
  return texto;
}

bool gravarTextoRegistro(HKEY raiz, const std::wstring& chave, const std::wstring& valor,
                         const std::wstring& texto, bool criarChave) {
  TChave aberta;
  const LSTATUS abriu =
      criarChave ? RegCreateKeyExW(raiz, chave.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                   aberta.endereco(), nullptr)
                 : RegOpenKeyExW(raiz, chave.c_str(), 0, KEY_SET_VALUE, aberta.endereco());
  if (abriu != ERROR_SUCCESS) return false;
  // The size includes the terminating NUL: "abc" is 4 wide characters, 8 bytes.
  const auto bytes = static_cast<DWORD>((texto.size() + 1) * sizeof(wchar_t));
  const LSTATUS gravou = RegSetValueExW(aberta.get(), valor.c_str(), 0, REG_SZ,
                                        reinterpret_cast<const BYTE*>(texto.c_str()), bytes);
  if (gravou != ERROR_SUCCESS) falhar("RegSetValueEx", static_cast<DWORD>(gravou));
  return true;
}

}  // namespace plataforma_windows

#endif
