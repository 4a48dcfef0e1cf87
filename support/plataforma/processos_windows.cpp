/*
 * Windows side of the process functions. Processes and threads come from walking Toolhelp
 * snapshots. A command line is read from WMI's Win32_Process object through COM. Starting a
 * program first resolves it with SearchPathW and then calls CreateProcessW. TCom, TBstr and
 * TApartamentoCom tie the release of COM interfaces, BSTRs and the COM apartment to scope, so each
 * is undone on every return. Text arrives and leaves as UTF-8; largo widens it and utf8 narrows
 * it.
 */
#ifdef _WIN32

#include "support/plataforma/processos.h"

#include <windows.h>

// After windows.h, which they rest on.
#include <tlhelp32.h>
#include <wbemidl.h>

#include <utility>

#include "support/plataforma/erros.h"
#include "support/plataforma/texto_windows.h"

using namespace plataforma_windows;

namespace {

std::wstring caminhoDoProcesso(DWORD processo) {
  const TAlca aberto(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processo));
  if (!aberto.valida()) return {};
  // 32768 wide characters is the longest path Windows accepts; on success tamanho holds the length
  // written, without the terminating NUL.
  wchar_t caminho[32768];
  DWORD tamanho = ARRAYSIZE(caminho);
  if (!QueryFullProcessImageNameW(aberto.get(), 0, caminho, &tamanho)) return {};
  return std::wstring(caminho, tamanho);
}

bool nomeiaPasta(const std::wstring& programa) {
  // A slash or backslash anywhere makes the search compare full executable paths; a bare name is
  // compared with the snapshot's file name.
  return programa.find_first_of(L"\\/") != std::wstring::npos;
}

// Calls `visitar` for every entry of a system snapshot of the kind (processes or threads).
template <typename Entrada, typename Primeira, typename Proxima, typename Visitar>
void percorrerInstantaneo(DWORD tipo, Primeira primeira, Proxima proxima, Visitar visitar) {
  const TAlca instantaneo(CreateToolhelp32Snapshot(tipo, 0));
  if (!instantaneo.valida()) falhar("CreateToolhelp32Snapshot");
  Entrada entrada{};
  // dwSize must be set before the first call, or Process32FirstW and Thread32First refuse the
  // entry.
  entrada.dwSize = sizeof entrada;
  // A false from the first call ends the walk with no visit, so an empty snapshot is not an error.
  for (BOOL ha = primeira(instantaneo.get(), &entrada); ha;
       ha = proxima(instantaneo.get(), &entrada))
    visitar(entrada);
}

// A COM interface released on every path out.
template <typename T>
class TCom {
 public:
  TCom() = default;
  ~TCom() {
    if (FPonteiro != nullptr) FPonteiro->Release();
  }
  // Moving empties the source, so only one object releases the interface; this is what lets
  // conectarGerenciamento return its TCom by value.
  TCom(TCom&& outro) noexcept : FPonteiro(std::exchange(outro.FPonteiro, nullptr)) {}
  TCom(const TCom&) = delete;
  TCom& operator=(const TCom&) = delete;

  // Hands the slot to an API that fills it; an interface already held would be overwritten without
  // Release, so use it only on an empty object.
  T** endereco() { return &FPonteiro; }
  T* operator->() const { return FPonteiro; }
  T* get() const { return FPonteiro; }

 private:
  T* FPonteiro = nullptr;
};

class TBstr {
 public:
  explicit TBstr(const std::wstring& texto) : FTexto(SysAllocString(texto.c_str())) {}
  ~TBstr() { SysFreeString(FTexto); }
  TBstr(const TBstr&) = delete;
  TBstr& operator=(const TBstr&) = delete;

  operator BSTR() const { return FTexto; }

 private:
  BSTR FTexto;
};

// COM for the calling thread while the object lives; a thread that already has COM keeps it.
class TApartamentoCom {
 public:
  // S_FALSE, returned when the thread already has this model, still needs a matching
  // CoUninitialize, so SUCCEEDED rather than S_OK decides. A thread in a single-threaded apartment
  // gets RPC_E_CHANGED_MODE and has nothing to undo.
  TApartamentoCom() : FResultado(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~TApartamentoCom() {
    if (SUCCEEDED(FResultado)) CoUninitialize();
  }
  TApartamentoCom(const TApartamentoCom&) = delete;
  TApartamentoCom& operator=(const TApartamentoCom&) = delete;

 private:
  HRESULT FResultado;
};

void exigir(HRESULT resultado, const char* operacao) {
  if (FAILED(resultado)) falhar(operacao, static_cast<DWORD>(resultado));
}

TCom<IWbemServices> conectarGerenciamento() {
  TCom<IWbemLocator> localizador;
  exigir(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                          reinterpret_cast<void**>(localizador.endereco())),
         "WbemLocator");
  TCom<IWbemServices> servicos;
  // The temporary TBstr lives until the end of the full expression, so its BSTR stays valid for
  // the whole ConnectServer call.
  exigir(localizador->ConnectServer(TBstr(L"\\\\localhost\\root\\CIMV2"), nullptr, nullptr, nullptr,
                                    0, nullptr, nullptr, servicos.endereco()),
         "ConnectServer");
  // Impersonation with per-call authentication is set on the proxy so the WMI calls run as this
  // process's user.
  exigir(CoSetProxyBlanket(servicos.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                           RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE),
         "CoSetProxyBlanket");
  return servicos;
}

}  // namespace

namespace plataforma {

std::vector<std::uint32_t> processosDoPrograma(const std::string& programa) {
  const std::wstring procurado = largo(programa);
  const bool porCaminho = nomeiaPasta(procurado);
  std::vector<std::uint32_t> encontrados;
  percorrerInstantaneo<PROCESSENTRY32W>(
      TH32CS_SNAPPROCESS, Process32FirstW, Process32NextW, [&](const PROCESSENTRY32W& entrada) {
        const std::wstring nome =
            porCaminho ? caminhoDoProcesso(entrada.th32ProcessID) : entrada.szExeFile;
        if (mesmoNome(nome, procurado)) encontrados.push_back(entrada.th32ProcessID);
      });
  return encontrados;
}

std::string linhaDeComando(std::uint32_t processo) {
  // Declared before servicos so that, destroyed in reverse order, the interfaces are released
  // before CoUninitialize runs.
  const TApartamentoCom com;
  const TCom<IWbemServices> servicos = conectarGerenciamento();
  TCom<IWbemClassObject> objeto;
  // The object path selects the process by its Handle key; process 1234 gives
  // Win32_Process.Handle="1234".
  const std::wstring caminho = L"Win32_Process.Handle=\"" + std::to_wstring(processo) + L"\"";
  if (FAILED(servicos->GetObject(TBstr(caminho), 0, nullptr, objeto.endereco(), nullptr)))
    throw EPlataforma("processo " + std::to_string(processo) + " não encontrado");
  VARIANT valor;
  VariantInit(&valor);
  exigir(objeto->Get(L"CommandLine", 0, &valor, nullptr, nullptr), "Win32_Process.CommandLine");
  // A value of any type other than a BSTR, such as a null, gives an empty string instead of an
  // error.
  std::string linha = valor.vt == VT_BSTR ? utf8(valor.bstrVal) : std::string();
  // Frees the BSTR that Get allocated into the variant.
  VariantClear(&valor);
  return linha;
}

bool terminarProcesso(std::uint32_t processo) {
  const TAlca aberto(OpenProcess(PROCESS_TERMINATE, FALSE, processo));
  return aberto.valida() && TerminateProcess(aberto.get(), 0);
}

std::vector<std::uint32_t> threadsDoProcesso(std::uint32_t processo) {
  std::vector<std::uint32_t> threads;
  // The thread snapshot lists the threads of every process, so entries are kept only when their
  // owner matches.
  percorrerInstantaneo<THREADENTRY32>(TH32CS_SNAPTHREAD, Thread32First, Thread32Next,
                                      [&](const THREADENTRY32& entrada) {
                                        if (entrada.th32OwnerProcessID == processo)
                                          threads.push_back(entrada.th32ThreadID);
                                      });
  return threads;
}

bool iniciarProcesso(const std::string& programa, const std::string& parametros, bool mostrar,
                     bool esperar) {
  // The program goes to the system as the application name and, quoted, as the first item of
  // the command line: unquoted, "C:\Program Files\x.exe" would start "C:\Program.exe".
  const std::wstring nome = largo(programa);
  wchar_t caminho[32768];
  // A name holding a quote could not sit inside the quoted first item, so it is refused.
  // SearchPathW adds ".exe" only when the name has no extension, and returns 0 when nothing is
  // found or the result would not fit.
  if (nome.find(L'"') != std::wstring::npos ||
      SearchPathW(nullptr, nome.c_str(), L".exe", ARRAYSIZE(caminho), caminho, nullptr) == 0)
    return false;
  // A resolved path C:\Tools\x.exe with parameters -v gives the line "C:\Tools\x.exe" -v.
  std::wstring linha = L"\"" + std::wstring(caminho) + L"\" " + largo(parametros);
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  inicio.dwFlags = STARTF_USESHOWWINDOW;
  inicio.wShowWindow = mostrar ? SW_SHOWNORMAL : SW_HIDE;
  PROCESS_INFORMATION criado{};
  // CreateProcessW may write into its command-line buffer, hence the non-const linha.data().
  if (!CreateProcessW(caminho, linha.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS, nullptr, nullptr, &inicio,
                      &criado))
    return false;
  // Both handles are closed on return; the child keeps running unless the call waits for it.
  const TAlca processo(criado.hProcess);
  const TAlca thread(criado.hThread);
  if (esperar) WaitForSingleObject(processo.get(), INFINITE);
  return true;
}

}  // namespace plataforma

#endif
