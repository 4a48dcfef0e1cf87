#ifdef _WIN32

#include "support/plataforma/registro_versao.h"

#include <windows.h>
#include <winver.h>

#include <QDir>
#include <vector>

namespace {

// Not every SDK still names the Windows CE platform code.
constexpr DWORD kPlataformaWinCE = 3;

TPlataformaSistema plataformaDe(DWORD codigo) {
  switch (codigo) {
    case VER_PLATFORM_WIN32s:
      return TPlataformaSistema::Win32s;
    case VER_PLATFORM_WIN32_WINDOWS:
      return TPlataformaSistema::Windows9x;
    case VER_PLATFORM_WIN32_NT:
      return TPlataformaSistema::WindowsNT;
    case kPlataformaWinCE:
      return TPlataformaSistema::WindowsCE;
    default:
      return TPlataformaSistema::Outra;
  }
}

// GetVersionEx is deprecated, but it is the record whose numbers the program reports.
bool lerRegistroSistema(OSVERSIONINFOW& registro) {
  registro = {};
  registro.dwOSVersionInfoSize = sizeof registro;
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#elif defined(_MSC_VER)
#pragma warning(push)
#pragma warning(disable : 4996)
#endif
  return GetVersionExW(&registro) != FALSE;
#if defined(__GNUC__) || defined(__clang__)
#pragma GCC diagnostic pop
#elif defined(_MSC_VER)
#pragma warning(pop)
#endif
}

}  // namespace

std::optional<TNumerosVersao> lerRegistroVersao(const QString& arquivo) {
  const QString nativo = QDir::toNativeSeparators(arquivo);
  const auto caminho = reinterpret_cast<LPCWSTR>(nativo.utf16());
  DWORD ignorado = 0;
  const DWORD tamanho = GetFileVersionInfoSizeW(caminho, &ignorado);
  if (tamanho == 0) return std::nullopt;
  std::vector<BYTE> dados(tamanho);
  if (!GetFileVersionInfoW(caminho, 0, tamanho, dados.data())) return std::nullopt;
  VS_FIXEDFILEINFO* fixo = nullptr;
  UINT tamanhoFixo = 0;
  if (!VerQueryValueW(dados.data(), L"\\", reinterpret_cast<LPVOID*>(&fixo), &tamanhoFixo) ||
      fixo == nullptr || tamanhoFixo < sizeof(VS_FIXEDFILEINFO) ||
      fixo->dwSignature != VS_FFI_SIGNATURE)
    return std::nullopt;
  return TNumerosVersao{HIWORD(fixo->dwFileVersionMS), LOWORD(fixo->dwFileVersionMS),
                        HIWORD(fixo->dwFileVersionLS), LOWORD(fixo->dwFileVersionLS)};
}

TVersaoSistema lerVersaoSistema() {
  OSVERSIONINFOW registro;
  if (!lerRegistroSistema(registro)) return {};
  const auto plataforma = plataformaDe(registro.dwPlatformId);
  // Windows 9x keeps major and minor in the high word of the build number.
  const DWORD build = plataforma == TPlataformaSistema::Windows9x ? LOWORD(registro.dwBuildNumber)
                                                                  : registro.dwBuildNumber;
  return {plataforma, registro.dwMajorVersion, registro.dwMinorVersion, build};
}

#endif
