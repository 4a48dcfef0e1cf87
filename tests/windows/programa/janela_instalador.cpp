// Drives the installer's windows for the installation's tests, as a person would:
//   janela_instalador TEXTO ID
// waits up to 60 s for a top-level window whose title, or the text of one of whose controls,
// holds TEXTO, prints that text (UTF-8), and clicks the window's button of that control ID
// (1: the installer's next button; 6 and 7: a message box's yes and no). Exit code 1 when no such
// window shows up.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

struct TBusca {
  std::wstring texto;
  HWND janela = nullptr;
  std::wstring achado;
};

std::string utf8(const std::wstring& texto) {
  const int tamanho =
      WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(tamanho), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texto.c_str(), -1, bytes.data(), tamanho, nullptr, nullptr);
  bytes.resize(bytes.size() - 1);
  return bytes;
}

// A window of another process answers WM_GETTEXT, not GetWindowText.
std::wstring textoDe(HWND janela) {
  wchar_t texto[1024] = L"";
  SendMessageTimeoutW(janela, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(texto), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  return texto;
}

bool confere(HWND janela, TBusca& busca) {
  const std::wstring texto = textoDe(janela);
  if (texto.find(busca.texto) == std::wstring::npos) return false;
  busca.achado = texto;
  return true;
}

BOOL CALLBACK verControle(HWND controle, LPARAM dados) {
  return confere(controle, *reinterpret_cast<TBusca*>(dados)) ? FALSE : TRUE;
}

BOOL CALLBACK verJanela(HWND janela, LPARAM dados) {
  auto& busca = *reinterpret_cast<TBusca*>(dados);
  if (!IsWindowVisible(janela)) return TRUE;
  if (!confere(janela, busca)) EnumChildWindows(janela, verControle, dados);
  if (busca.achado.empty()) return TRUE;
  busca.janela = janela;
  return FALSE;
}

}  // namespace

// The arguments as Windows hands them, whatever the code page.
int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argc != 3) {
    std::fputs("uso: janela_instalador TEXTO ID\n", stderr);
    return 2;
  }
  TBusca busca;
  busca.texto = argv[1];
  const int id = std::wcstol(argv[2], nullptr, 10);
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < limite) {
    EnumWindows(verJanela, reinterpret_cast<LPARAM>(&busca));
    const HWND botao = busca.janela ? GetDlgItem(busca.janela, id) : nullptr;
    if (botao != nullptr && IsWindowEnabled(botao)) {
      std::printf("%s\n", utf8(busca.achado).c_str());
      // Posted: the click may open a modal window, which would hold a sent message.
      PostMessageW(botao, BM_CLICK, 0, 0);
      return 0;
    }
    busca.janela = nullptr;
    busca.achado.clear();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  std::fprintf(stderr, "janela com \"%s\" e controle %d não apareceu\n", utf8(busca.texto).c_str(),
               id);
  return 1;
}
