#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The machine a Windows executable or DLL is built for, read from its PE header: plain file
// parsing, the same on every system.
namespace plataforma {

// IMAGE_FILE_MACHINE_* values.
constexpr std::uint16_t MaquinaX86 = 0x14c;
constexpr std::uint16_t MaquinaX64 = 0x8664;
// The machine this program is built for (its builds are x86 and x64).
constexpr std::uint16_t MaquinaPrograma = sizeof(void*) == 8 ? MaquinaX64 : MaquinaX86;

// 32 for x86, 64 for x64, 0 for any other machine.
int bitsDaMaquina(std::uint16_t maquina);

// The machine field of the file's PE header (path in UTF-8); empty when the file cannot be read
// or is not a PE file.
std::optional<std::uint16_t> maquinaPE(const std::string& caminho);

}  // namespace plataforma
