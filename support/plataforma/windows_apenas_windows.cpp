/*
 * Carries out the Windows-only operations: service control through the service control manager,
 * registry reads and writes, the machine-wide environment, shutdown, drives, top-level windows and
 * DLL loading. Service calls open the manager with the least right they need, open the service
 * from it and poll its status in esperarEstado; TAlcaServico owns each handle, so every path out
 * closes it. Service names are kept to one key under Services by chaveDoServico before the
 * registry helpers see them. carregarDll tries candidate folders by full path, checking each
 * file's PE machine first, then falls back to the system's search.
 */
#ifdef _WIN32

#include "support/plataforma/windows_apenas.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "support/plataforma/cabecalho_pe.h"
#include "support/plataforma/erros.h"
#include "support/plataforma/registro_windows.h"
#include "support/plataforma/texto_windows.h"

using namespace plataforma_windows;

namespace {

// Ends in a separator so chaveDoServico can append the name directly.
const wchar_t ChaveServicos[] = L"SYSTEM\\CurrentControlSet\\Services\\";
const wchar_t ChaveAmbiente[] = L"System\\CurrentControlSet\\Control\\Session Manager\\Environment";
const wchar_t ChaveFirebird[] = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";
// How long the environment broadcast may wait on each window before moving on.
constexpr DWORD EsperaAvisoMs = 5000;

using TGerente = plataforma::TAlcaServico;

// Null makes OpenSCManagerW use the local machine.
const wchar_t* maquinaOuEsta(const std::wstring& maquina) {
  return maquina.empty() ? nullptr : maquina.c_str();
}

// The owner holds null when the manager cannot be opened; callers test it as a bool.
TGerente abrirGerente(const std::string& maquina, DWORD direitos) {
  return TGerente(OpenSCManagerW(maquinaOuEsta(largo(maquina)), nullptr, direitos));
}

// The manager is opened with only SC_MANAGER_CONNECT; the rights asked for apply to the service
// handle alone. An empty owner means the manager or the service could not be opened.
plataforma::TAlcaServico abrirComDireitos(const std::string& maquina, const std::string& servico,
                                          DWORD direitos) {
  const TGerente gerente = abrirGerente(maquina, SC_MANAGER_CONNECT);
  if (!gerente) return {};
  return plataforma::TAlcaServico(
      OpenServiceW(static_cast<SC_HANDLE>(gerente.get()), largo(servico).c_str(), direitos));
}

// nullopt when the status cannot be read, which ends any wait.
std::optional<SERVICE_STATUS> estado(SC_HANDLE servico) {
  SERVICE_STATUS atual{};
  if (!QueryServiceStatus(servico, &atual)) return std::nullopt;
  return atual;
}

// Polls while the service reports progress: a checkpoint that goes back, or one that does not
// move for longer than the service's own wait hint, ends the wait, so it never lasts for ever.
bool esperarEstado(SC_HANDLE servico, DWORD desejado) {
  auto atual = estado(servico);
  auto ultimoAvanco = std::chrono::steady_clock::now();
  while (atual && atual->dwCurrentState != desejado) {
    const DWORD ponto = atual->dwCheckPoint;
    const DWORD aviso = atual->dwWaitHint;
    // Sleeps a tenth of the wait hint, held between 100 ms and 10 s: a hint of 30000 ms sleeps
    // 3000 ms, a hint of 0 sleeps 100 ms.
    Sleep(std::clamp<DWORD>(aviso / 10, 100, 10000));
    atual = estado(servico);
    if (!atual || atual->dwCheckPoint < ponto) break;
    const auto agora = std::chrono::steady_clock::now();
    // Progress is a rising checkpoint; a flat one may last the hint or 1 s, whichever is larger,
    // counted from the last rise. With a hint of 0 and a checkpoint stuck, the wait ends after a
    // little over 1 s.
    if (atual->dwCheckPoint > ponto)
      ultimoAvanco = agora;
    else if (agora - ultimoAvanco > std::chrono::milliseconds(std::max<DWORD>(aviso, 1000)))
      break;
  }
  // A service already in the wanted state gives true without any sleep.
  return atual && atual->dwCurrentState == desejado;
}

std::wstring chaveDoServico(const std::string& servico) {
  const std::wstring nome = largo(servico);
  // A name is one key below Services, never a path to another.
  if (nome.empty() || nome.find(L'\\') != std::wstring::npos)
    throw EPlataforma("nome de serviço inválido: \"" + servico + "\"");
  // A name X gives SYSTEM\CurrentControlSet\Services\X below HKEY_LOCAL_MACHINE.
  return ChaveServicos + nome;
}

// Lists through the resume handle, in as many calls as the services need.
std::vector<std::string> enumerarServicos(SC_HANDLE gerente, DWORD tipo, DWORD estadoServico) {
  std::vector<std::string> nomes;
  std::vector<BYTE> dados;
  DWORD retomada = 0;
  for (;;) {
    DWORD faltam = 0;
    DWORD lidos = 0;
    // The first call has an empty buffer, so it ends with ERROR_MORE_DATA and faltam says the
    // bytes needed; retomada keeps the position, so later calls go on after the entries already
    // read.
    const BOOL ok = EnumServicesStatusExW(gerente, SC_ENUM_PROCESS_INFO, tipo, estadoServico,
                                          dados.data(), static_cast<DWORD>(dados.size()), &faltam,
                                          &lidos, &retomada, nullptr);
    const DWORD codigo = ok ? ERROR_SUCCESS : GetLastError();
    if (codigo != ERROR_SUCCESS && codigo != ERROR_MORE_DATA) falhar("EnumServicesStatusEx");
    const auto* servicos = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(dados.data());
    // The names point into dados, so each is copied out before the buffer is reused or grown.
    for (DWORD i = 0; i < lidos; ++i) nomes.push_back(utf8(servicos[i].lpServiceName));
    if (codigo == ERROR_SUCCESS) return nomes;
    // The buffer grows only when nothing fit; when some entries were read it is reused as it is.
    // Growth is at least double: an empty buffer with faltam 3000 gets 3000 bytes, and if still
    // nothing fits, at least 6000.
    if (lidos == 0) dados.resize(std::max<size_t>(dados.size() * 2, faltam));
  }
}

bool ehArquivo(const std::wstring& caminho) {
  const DWORD atributos = GetFileAttributesW(caminho.c_str());
  // Folders and paths that cannot be read both count as not a file.
  return atributos != INVALID_FILE_ATTRIBUTES && (atributos & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The folder of the running program, without its trailing separator.
std::wstring pastaDoPrograma() {
  std::wstring caminho(MAX_PATH, L'\0');
  for (;;) {
    const DWORD tamanho =
        GetModuleFileNameW(nullptr, caminho.data(), static_cast<DWORD>(caminho.size()));
    if (tamanho == 0) falhar("GetModuleFileName");
    // A return below the buffer size means the whole path fit; an equal one means it was cut, so
    // the buffer doubles and the call repeats. The folder is everything before the last backslash.
    if (tamanho < caminho.size()) {
      caminho.resize(tamanho);
      return caminho.substr(0, caminho.find_last_of(L'\\'));
    }
    caminho.resize(caminho.size() * 2);
  }
}

std::vector<std::wstring> pastasDaDll(const std::vector<std::string>& pastas) {
  // The program's folder comes first, then the caller's folders in their given order.
  std::vector<std::wstring> todas{pastaDoPrograma()};
  for (const std::string& pasta : pastas) todas.push_back(largo(pasta));
  return todas;
}

// By its full path, its own DLLs looked for in its folder first; one for another machine is
// never handed to Windows, which would only say that it is not a valid program.
std::optional<plataforma::TFalhaDll> carregarArquivo(const std::wstring& arquivo) {
  const std::string texto = utf8(arquivo);
  // A file whose header cannot be read counts as machine 0 and is still handed to LoadLibraryExW.
  const std::uint16_t maquina = plataforma::maquinaPE(texto).value_or(0);
  if (maquina != 0 && maquina != plataforma::MaquinaPrograma)
    return plataforma::TFalhaDll{false, mensagemSistema(ERROR_BAD_EXE_FORMAT), texto, maquina};
  // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH makes Windows look for this DLL's own DLLs in
  // its folder first.
  if (LoadLibraryExW(arquivo.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH) != nullptr)
    return std::nullopt;
  return plataforma::TFalhaDll{false, mensagemSistema(GetLastError()), texto, maquina};
}

// The file Windows' search for a DLL of that name finds; empty when none.
std::wstring procurarDll(const std::wstring& nome) {
  std::wstring caminho(MAX_PATH, L'\0');
  const DWORD tamanho = SearchPathW(nullptr, nome.c_str(), nullptr,
                                    static_cast<DWORD>(caminho.size()), caminho.data(), nullptr);
  // A return equal to or above the buffer size is the size a longer path would need; such a path
  // is treated as not found.
  if (tamanho == 0 || tamanho >= caminho.size()) return {};
  caminho.resize(tamanho);
  return caminho;
}

class TPrivilegioDesligar {
 public:
  // Enables the shutdown privilege for the object's life; the destructor disables it again only
  // when enabling succeeded.
  TPrivilegioDesligar() : FToken(abrirToken()) { FAtivo = ajustar(SE_PRIVILEGE_ENABLED); }
  ~TPrivilegioDesligar() {
    if (FAtivo) ajustar(0);
  }
  TPrivilegioDesligar(const TPrivilegioDesligar&) = delete;
  TPrivilegioDesligar& operator=(const TPrivilegioDesligar&) = delete;

 private:
  static HANDLE abrirToken() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
      return nullptr;
    return token;
  }

  bool ajustar(DWORD atributos) {
    TOKEN_PRIVILEGES privilegios{};
    privilegios.PrivilegeCount = 1;
    privilegios.Privileges[0].Attributes = atributos;
    // A token that could not be opened makes this false without looking up the privilege or
    // adjusting anything.
    return FToken.valida() &&
           LookupPrivilegeValueW(nullptr, L"seshutdownprivilege",
                                 &privilegios.Privileges[0].Luid) &&
           AdjustTokenPrivileges(FToken.get(), FALSE, &privilegios, 0, nullptr, nullptr);
  }

  TAlca FToken;
  bool FAtivo = false;
};

}  // namespace

namespace plataforma {

void TFecharServico::operator()(void* alca) const {
  CloseServiceHandle(static_cast<SC_HANDLE>(alca));
}

TAlcaServico abrirServico(const std::string& maquina, const std::string& servico) {
  // Rights enough to read the status and send user-defined controls.
  return abrirComDireitos(maquina, servico, SERVICE_QUERY_STATUS | SERVICE_USER_DEFINED_CONTROL);
}

bool iniciarServico(const std::string& maquina, const std::string& servico) {
  const TAlcaServico aberto =
      abrirComDireitos(maquina, servico, SERVICE_START | SERVICE_QUERY_STATUS);
  if (!aberto) return false;
  const auto alca = static_cast<SC_HANDLE>(aberto.get());
  // A service already running counts as started; the wait then returns at once.
  if (!StartServiceW(alca, 0, nullptr) && GetLastError() != ERROR_SERVICE_ALREADY_RUNNING)
    return false;
  return esperarEstado(alca, SERVICE_RUNNING);
}

bool pararServico(const std::string& maquina, const std::string& servico) {
  const TAlcaServico aberto =
      abrirComDireitos(maquina, servico, SERVICE_STOP | SERVICE_QUERY_STATUS);
  if (!aberto) return false;
  const auto alca = static_cast<SC_HANDLE>(aberto.get());
  SERVICE_STATUS atual{};
  // A service that is not running counts as stopping; esperarEstado then confirms that it is
  // stopped.
  if (!ControlService(alca, SERVICE_CONTROL_STOP, &atual) &&
      GetLastError() != ERROR_SERVICE_NOT_ACTIVE)
    return false;
  return esperarEstado(alca, SERVICE_STOPPED);
}

std::optional<std::vector<std::string>> listarServicos(const std::string& maquina,
                                                       std::uint32_t tipo, std::uint32_t estado) {
  const TGerente gerente = abrirGerente(maquina, SC_MANAGER_ENUMERATE_SERVICE);
  if (!gerente) return std::nullopt;
  return enumerarServicos(static_cast<SC_HANDLE>(gerente.get()), tipo, estado);
}

bool existeServico(const std::string& servico) {
  // Every Win32 service of this machine in any state; a manager that cannot be opened raises
  // EPlataforma with that call's last error.
  const auto nomes = listarServicos({}, SERVICE_WIN32, SERVICE_STATE_ALL);
  if (!nomes) falhar("OpenSCManager");
  const std::wstring procurado = largo(servico);
  return std::any_of(nomes->begin(), nomes->end(),
                     [&](const std::string& nome) { return mesmoNome(largo(nome), procurado); });
}

void gravarDescricaoServico(const std::string& servico, const std::string& descricao) {
  // criarChave is false, so a missing service key writes nothing, and the false result is dropped.
  gravarTextoRegistro(HKEY_LOCAL_MACHINE, chaveDoServico(servico), L"Description", largo(descricao),
                      false);
}

std::string lerDescricaoServico(const std::string& servico) {
  // A missing key or value reads as empty text.
  return utf8(lerTextoRegistro(HKEY_LOCAL_MACHINE, chaveDoServico(servico), L"Description")
                  .value_or(std::wstring()));
}

bool definirVariavelGlobal(const std::string& nome, const std::string& valor) {
  const std::wstring largoNome = largo(nome);
  const std::wstring largoValor = largo(valor);
  // The registry is written first; only then does this process get the value and the other windows
  // hear of it.
  if (!gravarTextoRegistro(HKEY_LOCAL_MACHINE, ChaveAmbiente, largoNome, largoValor, true))
    return false;
  // This process's own environment gets the value at once; it is not taken back from the registry.
  SetEnvironmentVariableW(largoNome.c_str(), largoValor.c_str());
  // A window that does not answer must not hold the caller.
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, EsperaAvisoMs, nullptr);
  return true;
}

bool sairDoWindows(std::uint32_t flags) {
  const TPrivilegioDesligar privilegio;
  // The privilege is held only for this call; the reason passed marks the shutdown as planned.
  return ExitWindowsEx(flags, SHTDN_REASON_FLAG_PLANNED) != FALSE;
}

bool midiaNoDrive(char letra) {
  // Clearing bit 0x20 turns a lowercase ASCII letter into uppercase, 'd' (0x64) into 'D' (0x44);
  // only ASCII letters land between 'A' and 'Z'.
  const char maiuscula = static_cast<char>(letra & ~0x20);
  if (maiuscula < 'A' || maiuscula > 'Z')
    throw EPlataforma(std::string("unidade inválida: ") + letra);
  const wchar_t raiz[] = {static_cast<wchar_t>(maiuscula), L':', L'\\', L'\0'};
  // SEM_FAILCRITICALERRORS keeps the system's box away for an empty drive; the previous mode comes
  // back right after the single read.
  const UINT modoAnterior = SetErrorMode(SEM_FAILCRITICALERRORS);
  ULARGE_INTEGER total{};
  const bool leu = GetDiskFreeSpaceExW(raiz, nullptr, &total, nullptr) != FALSE;
  SetErrorMode(modoAnterior);
  if (!leu) MessageBeep(MB_OK);
  return leu;
}

bool janelaAberta(const std::string& classe, const std::string& titulo) {
  const std::wstring largaClasse = largo(classe);
  const std::wstring largoTitulo = largo(titulo);
  // An empty text becomes null, which FindWindowW takes as any class or any title.
  return FindWindowW(largaClasse.empty() ? nullptr : largaClasse.c_str(),
                     largoTitulo.empty() ? nullptr : largoTitulo.c_str()) != nullptr;
}

std::optional<TFalhaDll> carregarDll(const std::string& nome,
                                     const std::vector<std::string>& pastas) {
  const std::wstring largoNome = largo(nome);
  std::optional<TFalhaDll> primeira;
  // Only folders holding a file of that name are tried; a success returns at once, a failure keeps
  // the first one to report and the loop goes on.
  for (const std::wstring& pasta : pastasDaDll(pastas)) {
    const std::wstring arquivo = pasta + L'\\' + largoNome;
    if (!ehArquivo(arquivo)) continue;
    auto falha = carregarArquivo(arquivo);
    if (!falha) return std::nullopt;
    if (!primeira) primeira = std::move(falha);
  }
  // The system's own search runs even after failures; its code is taken before anything else can
  // change the last error.
  if (LoadLibraryW(largoNome.c_str()) != nullptr) return std::nullopt;
  const DWORD codigo = GetLastError();
  // A failure met in the folders names a real file, so the search's code is reported only when no
  // folder had one.
  if (primeira) return primeira;
  // A DLL that is there but misses one of its own DLLs fails with the same code as one that is
  // not there at all.
  const std::wstring achada = procurarDll(largoNome);
  // Nothing found by the search: naoEncontrada is set only when the code was ERROR_MOD_NOT_FOUND.
  if (achada.empty())
    return TFalhaDll{codigo == ERROR_MOD_NOT_FOUND, mensagemSistema(codigo), {}, 0};
  return TFalhaDll{false, mensagemSistema(codigo), utf8(achada),
                   plataforma::maquinaPE(utf8(achada)).value_or(0)};
}

std::vector<std::string> pastasInstanciaFirebird() {
  std::vector<std::string> pastas;
  // The 64-bit view is read first, so its folders come first; a path found in both views is kept
  // once.
  for (const REGSAM vista : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    std::wstring pasta =
        lerTextoRegistro(HKEY_LOCAL_MACHINE, ChaveFirebird, L"DefaultInstance", vista)
            .value_or(std::wstring());
    while (!pasta.empty() && (pasta.back() == L'\\' || pasta.back() == L'/')) pasta.pop_back();
    // Trailing separators are gone by here, so "C:\X\" and "C:\X" give the same pair.
    if (pasta.empty()) continue;
    // Each instance gives its folder and then its bin folder.
    for (const std::wstring& candidata : {pasta, pasta + L"\\bin"}) {
      const std::string texto = utf8(candidata);
      if (std::find(pastas.begin(), pastas.end(), texto) == pastas.end()) pastas.push_back(texto);
    }
  }
  return pastas;
}

}  // namespace plataforma

#endif
