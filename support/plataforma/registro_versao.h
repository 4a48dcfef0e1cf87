#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The four numbers of a file version, as the fixed version record stores them.
struct TNumerosVersao {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t release = 0;
  std::uint16_t build = 0;
};

// Off Windows the build stamps this record into section ".tmk_versao" of the executable.
// Its two halves are laid out as in the Windows fixed version record.
struct TRegistroVersao {
  char assinatura[8];
  std::uint32_t versaoMS;
  std::uint32_t versaoLS;
};

// Reads the version record of an executable file (path in UTF-8); empty when the file has none
// or is unreadable.
std::optional<TNumerosVersao> lerRegistroVersao(const std::string& arquivo);

// Platform codes as the Windows version record names them.
enum class TPlataformaSistema { Win32s, Windows9x, WindowsNT, WindowsCE, Outra };

struct TVersaoSistema {
  TPlataformaSistema plataforma = TPlataformaSistema::Outra;
  std::uint32_t major = 0;
  std::uint32_t minor = 0;
  std::uint32_t build = 0;
  bool estacaoTrabalho = true;  // a workstation product, not a server
  bool servidor2003R2 = false;  // the system metric that marks Windows Server 2003 R2
  std::string nomeProduto;      // the system's own product name, UTF-8
};

// Asks the operating system for its real version: on Windows RtlGetVersion, which no
// compatibility shim lowers, and the product name of the registry; elsewhere the kernel's numbers
// and the distribution's name.
TVersaoSistema lerVersaoSistema();
