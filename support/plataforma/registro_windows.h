#pragma once

#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <string>

namespace plataforma_windows {

// A text value of the registry; empty when the key or the value is missing. Raises EPlataforma
// on any other failure. The view is KEY_WOW64_64KEY or KEY_WOW64_32KEY, or 0 for the program's
// own.
std::optional<std::wstring> lerTextoRegistro(HKEY raiz, const std::wstring& chave,
                                             const std::wstring& valor, REGSAM vista = 0);

// Writes a text value, creating the key when asked; false when the key cannot be opened. Raises
// EPlataforma when the value cannot be written.
bool gravarTextoRegistro(HKEY raiz, const std::wstring& chave, const std::wstring& valor,
                         const std::wstring& texto, bool criarChave);

}  // namespace plataforma_windows

#endif
