/*
 * Windows side of the version queries. A file's numbers come from the fixed record of its version
 * resource. The system's come from RtlGetVersion plus the ProductName registry value. File
 * failures give an empty result; a failed RtlGetVersion gives a default TVersaoSistema with
 * platform Outra.
 */
#ifdef _WIN32

#include "support/plataforma/registro_versao.h"

#include <windows.h>
#include <winver.h>

#include <vector>

#include "support/plataforma/registro_windows.h"
#include "support/plataforma/texto_windows.h"

using namespace plataforma_windows;

namespace {

// Not every SDK still names the Windows CE platform code.
constexpr DWORD PlataformaWinCE = 3;

TPlataformaSistema plataformaDe(DWORD codigo) {
  switch (codigo) {
    case VER_PLATFORM_WIN32s:
      return TPlataformaSistema::Win32s;
    case VER_PLATFORM_WIN32_WINDOWS:
      return TPlataformaSistema::Windows9x;
    case VER_PLATFORM_WIN32_NT:
      return TPlataformaSistema::WindowsNT;
    case PlataformaWinCE:
      return TPlataformaSistema::WindowsCE;
    default:
      return TPlataformaSistema::Outra;
  }
}

// GetVersionEx answers 6.2 to every program without a manifest on Windows 8.1 and later;
// RtlGetVersion answers the truth. It lives in ntdll, which every process has loaded.
bool lerRegistroSistema(RTL_OSVERSIONINFOEXW& registro) {
  using TRtlGetVersion = LONG(WINAPI*)(PRTL_OSVERSIONINFOW);
  // GetProcAddress returns a generic function pointer; the hop through void (*)() converts it to
  // RtlGetVersion's real signature.
  const auto funcao = reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
  registro = {};
  // Giving the size of the extended structure makes RtlGetVersion fill the extra fields,
  // wProductType among them.
  registro.dwOSVersionInfoSize = sizeof registro;
  // RtlGetVersion returns an NTSTATUS, where 0 means success.
  return funcao != nullptr && funcao(reinterpret_cast<PRTL_OSVERSIONINFOW>(&registro)) == 0;
}

}  // namespace

std::optional<TNumerosVersao> lerRegistroVersao(const std::string& arquivo) {
  const std::wstring caminho = largo(arquivo);
  DWORD ignorado = 0;
  const DWORD tamanho = GetFileVersionInfoSizeW(caminho.c_str(), &ignorado);
  // 0 covers both a file without a version resource and a file that cannot be read.
  if (tamanho == 0) return std::nullopt;
  std::vector<BYTE> dados(tamanho);
  if (!GetFileVersionInfoW(caminho.c_str(), 0, tamanho, dados.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixo = nullptr;
  UINT tamanhoFixo = 0;
  // The path "\\" asks VerQueryValueW for the root block, which is the VS_FIXEDFILEINFO.
  if (!VerQueryValueW(dados.data(), L"\\", reinterpret_cast<LPVOID*>(&fixo), &tamanhoFixo) ||
      fixo == nullptr || tamanhoFixo < sizeof(VS_FIXEDFILEINFO) ||
      fixo->dwSignature != VS_FFI_SIGNATURE)
    return std::nullopt;
  // dwFileVersionMS 0x00010002 gives major 1 and minor 2; dwFileVersionLS splits the same way.
  return TNumerosVersao{HIWORD(fixo->dwFileVersionMS), LOWORD(fixo->dwFileVersionMS),
                        HIWORD(fixo->dwFileVersionLS), LOWORD(fixo->dwFileVersionLS)};
}

TVersaoSistema lerVersaoSistema() {
  RTL_OSVERSIONINFOEXW registro;
  if (!lerRegistroSistema(registro)) return {};
  return {plataformaDe(registro.dwPlatformId),
          registro.dwMajorVersion,
          registro.dwMinorVersion,
          registro.dwBuildNumber,
          registro.wProductType == VER_NT_WORKSTATION,
          GetSystemMetrics(SM_SERVERR2) != 0,
          utf8(lerTextoRegistro(HKEY_LOCAL_MACHINE,
                                L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"ProductName")
                   .value_or(std::wstring()))};
}

#endif
