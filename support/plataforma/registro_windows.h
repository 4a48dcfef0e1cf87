#pragma once

#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <string>

namespace plataforma_windows {

// A text value of the registry; empty when the key or the value is missing. Raises EPlataforma
// on any other failure.
std::optional<std::wstring> lerTextoRegistro(HKEY raiz, const std::wstring& chave,
                                             const std::wstring& valor);

// Writes a text value, creating the key when asked; false when the key cannot be opened. Raises
// EPlataforma when the value cannot be written.
bool gravarTextoRegistro(HKEY raiz, const std::wstring& chave, const std::wstring& valor,
                         const std::wstring& texto, bool criarChave);

}  // namespace plataforma_windows

#endif
