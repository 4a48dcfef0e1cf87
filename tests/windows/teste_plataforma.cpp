// The platform layer's Windows forms, run under Wine (prefix set to Windows 10).
#define DOCTEST_CONFIG_IMPLEMENT
#include <doctest.h>
// winsock2 before windows.h, which would bring the old winsock.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/plataforma/agendamento.h"
#include "support/plataforma/arquivos.h"
#include "support/plataforma/cabecalho_pe.h"
#include "support/plataforma/erros.h"
#include "support/plataforma/processos.h"
#include "support/plataforma/registro_versao.h"
#include "support/plataforma/sistema.h"
#include "support/plataforma/windows_apenas.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// With a null module, GetModuleFileNameW gives this executable's path. tamanho counts the
// characters copied without the terminator, so the wstring takes exactly the path.
fs::path programaAtual() {
  wchar_t caminho[MAX_PATH];
  const DWORD tamanho = GetModuleFileNameW(nullptr, caminho, MAX_PATH);
  return fs::path(std::wstring(caminho, tamanho));
}

// The platform layer takes paths in UTF-8.
std::string texto(const fs::path& caminho) {
  // u8string yields char8_t bytes, which are copied unchanged into a std::string.
  const std::u8string bytes = caminho.u8string();
  return {bytes.begin(), bytes.end()};
}

// Each byte goes through unsigned char, because std::toupper on a negative char is undefined. Only
// ASCII letters change, so UTF-8 sequences stay intact.
std::string maiusculas(std::string texto) {
  std::transform(texto.begin(), texto.end(), texto.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return texto;
}

bool contem(const std::vector<std::uint32_t>& lista, std::uint32_t valor) {
  return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

// A fresh folder under the system's temporary folder, removed at the end.
class TPastaTemporaria {
 public:
  // The folder is named tmk_ plus the process id. remove_all first clears whatever an earlier
  // process with the same id left there.
  TPastaTemporaria()
      : FCaminho(fs::temp_directory_path() / ("tmk_" + std::to_string(GetCurrentProcessId()))) {
    fs::remove_all(FCaminho);
    fs::create_directories(FCaminho);
  }
  ~TPastaTemporaria() {
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::error_code ignorado;
    fs::remove_all(FCaminho, ignorado);
  }
  const fs::path& caminho() const { return FCaminho; }

 private:
  fs::path FCaminho;
};

// schtasks.exe with the arguments, each quoted (none holds a quote); its exit code.
DWORD schtasks(const std::vector<std::string>& argumentos) {
  // Each UTF-8 argument becomes wide text through fs::path and is wrapped in quotes. An argument
  // holding a quote would split the command line.
  std::wstring linha = L"schtasks.exe";
  for (const std::string& argumento : argumentos)
    linha += L" \"" + fs::path(std::u8string(argumento.begin(), argumento.end())).wstring() + L"\"";
  STARTUPINFOW inicio{};
  inicio.cb = sizeof inicio;
  PROCESS_INFORMATION criado{};
  // CreateProcessW may write into its command-line buffer, so the non-const data() of linha is
  // passed rather than a literal.
  REQUIRE(CreateProcessW(nullptr, linha.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                         nullptr, &inicio, &criado));
  // The wait is capped at 60 s. If the process is still running, its exit code reads as
  // STILL_ACTIVE, which is non-zero. codigo starts at 1, so a failed query also reads as failure.
  WaitForSingleObject(criado.hProcess, 60000);
  DWORD codigo = 1;
  GetExitCodeProcess(criado.hProcess, &codigo);
  CloseHandle(criado.hThread);
  CloseHandle(criado.hProcess);
  return codigo;
}

// The task's XML as schtasks.exe reads it: UTF-16 with its byte order mark.
void gravarUtf16(const fs::path& arquivo, const std::string& texto) {
  // The first call, with a null buffer, returns the needed length in wide characters. The second
  // call fills a string of exactly that length.
  const int tamanho =
      MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), nullptr, 0);
  std::wstring largo(static_cast<std::size_t>(tamanho), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, texto.data(), static_cast<int>(texto.size()), largo.data(),
                      tamanho);
  // A 0xFEFF mark goes first. wchar_t is 2 bytes on Windows, so the raw write yields UTF-16
  // little-endian.
  largo.insert(largo.begin(), L'\xfeff');
  std::ofstream(arquivo, std::ios::binary)
      .write(reinterpret_cast<const char*>(largo.data()),
             static_cast<std::streamsize>(largo.size() * sizeof(wchar_t)));
}

// A listening loopback socket on a port the system chose.
class TEscuta {
 public:
  // The zeroed address leaves port 0, which lets the system pick a free port. getsockname then
  // reads back the port it chose. None of the socket calls' results are checked.
  TEscuta() {
    WSADATA dados;
    WSAStartup(MAKEWORD(2, 2), &dados);
    FSoquete = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(FSoquete, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
    listen(FSoquete, 4);
    int tamanho = sizeof endereco;
    getsockname(FSoquete, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    FPorta = ntohs(endereco.sin_port);
  }
  // Closing the socket is what turns the port into a closed one for the check that follows the
  // scope.
  ~TEscuta() { closesocket(FSoquete); }
  std::uint16_t porta() const { return FPorta; }

 private:
  SOCKET FSoquete;
  std::uint16_t FPorta = 0;
};

// The SID of the user running the tests, as its token names it.
std::vector<BYTE> usuarioAtual() {
  // The first GetTokenInformation call only reports the needed size. The second fills a buffer of
  // exactly that size.
  HANDLE token = nullptr;
  REQUIRE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  DWORD tamanho = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &tamanho);
  std::vector<BYTE> dados(tamanho);
  REQUIRE(GetTokenInformation(token, TokenUser, dados.data(), tamanho, &tamanho));
  CloseHandle(token);
  // The SID is copied out as bytes, so entries can be compared with vector ==. The token buffer it
  // lives in is freed on return.
  const PSID sid = reinterpret_cast<TOKEN_USER*>(dados.data())->User.Sid;
  const auto* inicio = static_cast<const BYTE*>(sid);
  return {inicio, inicio + GetLengthSid(sid)};
}

// One access entry as read back: its ACE type, its access mask, and its SID as bytes.
struct TEntradaAcesso {
  BYTE tipo;
  DWORD direitos;
  std::vector<BYTE> sid;
};

// A file's access list as the system reads it back.
struct TListaAcesso {
  // Set when SE_DACL_PROTECTED is on, meaning the list inherits nothing from the parent folder.
  bool protegida = false;
  std::vector<TEntradaAcesso> entradas;
};

TListaAcesso lerListaAcesso(const fs::path& caminho) {
  PACL lista = nullptr;
  PSECURITY_DESCRIPTOR descritor = nullptr;
  REQUIRE(GetNamedSecurityInfoW(caminho.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, &lista, nullptr, &descritor) == ERROR_SUCCESS);
  TListaAcesso resultado;
  SECURITY_DESCRIPTOR_CONTROL controle = 0;
  DWORD revisao = 0;
  REQUIRE(GetSecurityDescriptorControl(descritor, &controle, &revisao));
  resultado.protegida = (controle & SE_DACL_PROTECTED) != 0;
  // A null list (no DACL at all) skips the loop. Every entry is read through the
  // ACCESS_ALLOWED_ACE layout, and its type is kept so callers can skip other kinds.
  for (DWORD i = 0; lista && i < lista->AceCount; ++i) {
    void* entrada = nullptr;
    REQUIRE(GetAce(lista, i, &entrada));
    const auto* permitida = static_cast<const ACCESS_ALLOWED_ACE*>(entrada);
    const auto* sid = reinterpret_cast<const BYTE*>(&permitida->SidStart);
    resultado.entradas.push_back({permitida->Header.AceType,
                                  permitida->Mask,
                                  {sid, sid + GetLengthSid(const_cast<BYTE*>(sid))}});
  }
  // The descriptor owns the memory lista points into, so it is freed only after every entry has
  // been copied out.
  LocalFree(descritor);
  return resultado;
}

bool sobWine() {
  // wine_get_version is exported by ntdll only under Wine.
  return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// Windows keeps exactly one entry, allowing the current user to read and write, and nothing
// inherited. Wine keeps no access list for a file, only its mode bits, and reads back a list made
// from them (owner, group, everyone): there the user keeps reading and writing and everyone else
// lost every right.
void verificarSomenteDono(const fs::path& caminho) {
  const TListaAcesso lista = lerListaAcesso(caminho);
  const std::vector<BYTE> usuario = usuarioAtual();
  SID_IDENTIFIER_AUTHORITY mundo = SECURITY_WORLD_SID_AUTHORITY;
  PSID todos = nullptr;
  // Builds the Everyone SID (world authority, one subauthority) and copies its bytes out before
  // freeing it.
  REQUIRE(AllocateAndInitializeSid(&mundo, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &todos));
  const auto* inicio = static_cast<const BYTE*>(todos);
  const std::vector<BYTE> sidTodos(inicio, inicio + GetLengthSid(todos));
  FreeSid(todos);
  const DWORD lerGravar = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
  bool doUsuario = false;
  for (const TEntradaAcesso& entrada : lista.entradas) {
    if (entrada.tipo != ACCESS_ALLOWED_ACE_TYPE) continue;
    // No allow entry may grant Everyone any right at all, whether on Windows or under Wine.
    CHECK_FALSE((entrada.sid == sidTodos && entrada.direitos != 0));
    doUsuario =
        doUsuario || (entrada.sid == usuario && (entrada.direitos & lerGravar) == lerGravar);
  }
  CHECK(doUsuario);
  // Under Wine only the two checks above hold. The single protected entry exists only on Windows.
  if (sobWine()) return;
  CHECK(lista.protegida);
  REQUIRE(lista.entradas.size() == 1);
  CHECK(lista.entradas[0].tipo == ACCESS_ALLOWED_ACE_TYPE);
  CHECK(lista.entradas[0].sid == usuario);
}

const wchar_t ChaveFirebird[] = L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances";

// Firebird's key in one view of the registry, naming its default instance; removed at the end.
class TInstanciaFirebird {
 public:
  // vista is KEY_WOW64_64KEY or KEY_WOW64_32KEY, choosing which registry view receives the key.
  // RegCreateKeyExW creates every missing level of the path.
  TInstanciaFirebird(REGSAM vista, const std::wstring& pasta) : FVista(vista) {
    HKEY chave = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, ChaveFirebird, 0, nullptr, 0, KEY_SET_VALUE | vista,
                            nullptr, &chave, nullptr) == ERROR_SUCCESS);
    // The REG_SZ size is given in bytes and includes the terminating null: (characters + 1) * 2.
    const auto bytes = static_cast<DWORD>((pasta.size() + 1) * sizeof(wchar_t));
    const LSTATUS gravou = RegSetValueExW(chave, L"DefaultInstance", 0, REG_SZ,
                                          reinterpret_cast<const BYTE*>(pasta.c_str()), bytes);
    RegCloseKey(chave);
    REQUIRE(gravou == ERROR_SUCCESS);
  }
  ~TInstanciaFirebird() {
    HKEY software = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | FVista, &software) !=
        ERROR_SUCCESS)
      return;
    // The whole Firebird Project tree is deleted in the same view, since the constructor may have
    // created several levels. Failures are ignored.
    RegDeleteTreeW(software, L"Firebird Project");
    RegCloseKey(software);
  }
  // Copying is deleted so that no two objects delete the same key.
  TInstanciaFirebird(const TInstanciaFirebird&) = delete;
  TInstanciaFirebird& operator=(const TInstanciaFirebird&) = delete;

 private:
  REGSAM FVista;
};

}  // namespace

TEST_CASE("a versão real do sistema vem do RtlGetVersion") {
  const TVersaoSistema sistema = lerVersaoSistema();
  CHECK(sistema.plataforma == TPlataformaSistema::WindowsNT);
  // The Wine prefix is set to Windows 10, so the real version must read 10.0 with a positive build
  // number.
  CHECK(sistema.major == 10);
  CHECK(sistema.minor == 0);
  CHECK(sistema.build > 0);
  CHECK(sistema.estacaoTrabalho);
  CHECK_FALSE(sistema.servidor2003R2);
  CHECK(sistema.nomeProduto.find("Windows") != std::string::npos);
}

TEST_CASE("o registro de versão feito pelo windres é lido de volta") {
  // versionado.exe lies beside the test and carries a version resource that must read back as
  // 1.2.0.14.
  const fs::path versionado = programaAtual().parent_path() / "versionado.exe";
  const auto numeros = lerRegistroVersao(texto(versionado));
  REQUIRE(numeros.has_value());
  CHECK(numeros->major == 1);
  CHECK(numeros->minor == 2);
  CHECK(numeros->release == 0);
  CHECK(numeros->build == 14);

  const TPastaTemporaria pasta;
  const fs::path arquivo = pasta.caminho() / "sem versão.txt";
  std::ofstream(arquivo) << "apenas texto\n";
  // A file without a version resource and a missing file both give no value rather than an
  // exception.
  CHECK_FALSE(lerRegistroVersao(texto(arquivo)).has_value());
  CHECK_FALSE(lerRegistroVersao(texto(pasta.caminho() / "inexistente.exe")).has_value());
}

TEST_CASE("variáveis de ambiente: ausente, vazia e com acentos") {
  // A null value deletes the variable, while an empty string keeps it set but empty. The lookups
  // below must tell these apart.
  SetEnvironmentVariableW(L"TMK_AUSENTE", nullptr);
  SetEnvironmentVariableW(L"TMK_VAZIA", L"");
  SetEnvironmentVariableW(L"TMK_ACENTOS", L"C:\\Usu\u00e1rios\\Jo\u00e3o");
  CHECK_FALSE(plataforma::variavelAmbiente("TMK_AUSENTE").has_value());
  CHECK(plataforma::variavelAmbiente("TMK_VAZIA") == std::optional<std::string>(""));
  // The lookup ignores case, and the wide value set above comes back as UTF-8.
  CHECK(plataforma::variavelAmbiente("tmk_acentos") ==
        std::optional<std::string>("C:\\Usu\xc3\xa1rios\\Jo\xc3\xa3o"));
  CHECK(plataforma::variavelAmbiente("COMPUTERNAME").has_value());
}

TEST_CASE("máquina: nome, arquitetura e endereço") {
  CHECK_FALSE(plataforma::nomeComputador().empty());
  CHECK(plataforma::computador64Bits());
  const std::string endereco = plataforma::enderecoIpLocal();
  in_addr lido{};
  // An empty answer is allowed. Otherwise it must parse as a dotted IPv4 address and must not be
  // loopback.
  CHECK((endereco.empty() || inet_pton(AF_INET, endereco.c_str(), &lido) == 1));
  CHECK(endereco != "127.0.0.1");
}

TEST_CASE("porta TCP: aberta, fechada e endereços que não são IPv4") {
  std::uint16_t fechada = 0;
  {
    const TEscuta escuta;
    // The port is saved before the listener closes, so the same number is tested again once
    // nothing listens on it.
    fechada = escuta.porta();
    CHECK(plataforma::portaTcpAberta("127.0.0.1", escuta.porta(), 2s));
  }
  CHECK_FALSE(plataforma::portaTcpAberta("127.0.0.1", fechada, 2s));
  // Only IPv4 literals are accepted. A host name, an empty string, three or five parts, and IPv6
  // all give false without connecting.
  for (const char* invalido : {"localhost", "", "127.0.0", "1.2.3.4.5", "::1"}) {
    CAPTURE(invalido);
    CHECK_FALSE(plataforma::portaTcpAberta(invalido, 80, 2s));
  }
}

TEST_CASE("processos achados pelo nome em qualquer caixa, ou pelo caminho") {
  const fs::path programa = programaAtual();
  const auto eu = static_cast<std::uint32_t>(GetCurrentProcessId());
  const std::string nome = texto(programa.filename());
  // Three searches: the bare file name, that name upper-cased, and the full path upper-cased. Each
  // must find this process.
  for (const std::string& procurado : {nome, maiusculas(nome), maiusculas(texto(programa))}) {
    CAPTURE(procurado);
    CHECK(contem(plataforma::processosDoPrograma(procurado), eu));
  }
  CHECK(plataforma::processosDoPrograma("nao_existe_tmk.exe").empty());
  // A full path is matched against the whole path, so the same file name in another folder finds
  // nothing.
  CHECK(plataforma::processosDoPrograma("C:\\outra\\" + nome).empty());
}

TEST_CASE("linha de comando e threads de um processo") {
  const auto eu = static_cast<std::uint32_t>(GetCurrentProcessId());
  CHECK(plataforma::linhaDeComando(eu).find("teste_plataforma_windows") != std::string::npos);
  // For an id held by no process, linhaDeComando throws, the thread list is empty, and
  // terminarProcesso returns false.
  CHECK_THROWS_AS(plataforma::linhaDeComando(0x7FFFFFF0u), EPlataforma);
  CHECK(contem(plataforma::threadsDoProcesso(eu), GetCurrentThreadId()));
  CHECK(plataforma::threadsDoProcesso(0x7FFFFFF0u).empty());
  CHECK_FALSE(plataforma::terminarProcesso(0x7FFFFFF0u));
}

TEST_CASE("um programa numa pasta com espaço roda ele mesmo, não o prefixo do caminho") {
  const TPastaTemporaria pasta;
  fs::create_directories(pasta.caminho() / "com espaco");
  const fs::path ajudante = pasta.caminho() / "com espaco" / "ajudante.exe";
  fs::copy_file(programaAtual(), ajudante);
  // What an unquoted command line would run instead.
  fs::copy_file(programaAtual(), pasta.caminho() / "com.exe");
  const fs::path marcador = pasta.caminho() / "marcador";

  // Both executables are copies of this program. Only ajudante, started with --criar-marcador
  // first, writes the marker. com.exe would receive the rest of the path as its first argument and
  // write nothing.
  CHECK(plataforma::iniciarProcesso(texto(ajudante), "--criar-marcador \"" + texto(marcador) + "\"",
                                    false, true));
  CHECK(fs::exists(marcador));
  CHECK_FALSE(
      plataforma::iniciarProcesso(texto(pasta.caminho() / "nao existe.exe"), "", false, true));
  // A program name containing a quote is refused.
  CHECK_FALSE(plataforma::iniciarProcesso("com\"aspas.exe", "", false, false));
}

TEST_CASE("terminar os processos de um programa") {
  const TPastaTemporaria pasta;
  const fs::path dorminhoco = pasta.caminho() / "dorminhoco.exe";
  fs::copy_file(programaAtual(), dorminhoco);
  REQUIRE(plataforma::iniciarProcesso(texto(dorminhoco), "--dormir", false, false));
  REQUIRE(plataforma::iniciarProcesso(texto(dorminhoco), "--dormir", false, false));
  const std::string nome = maiusculas("dorminhoco.exe");
  // The name is searched upper-cased, and both sleepers must be found.
  CHECK(plataforma::processosDoPrograma(nome).size() == 2);
  for (const std::uint32_t processo : plataforma::processosDoPrograma(nome))
    CHECK(plataforma::terminarProcesso(processo));
  // Termination is not immediate, so the list is polled up to 50 times at 100 ms, 5 s in all.
  for (int tentativa = 0; tentativa < 50 && !plataforma::processosDoPrograma(nome).empty();
       ++tentativa)
    std::this_thread::sleep_for(100ms);
  CHECK(plataforma::processosDoPrograma(nome).empty());
}

TEST_CASE("serviços: lista completa, busca sem caixa, inexistentes e descrição") {
  const auto servicos = plataforma::listarServicos({}, SERVICE_WIN32, SERVICE_STATE_ALL);
  REQUIRE(servicos.has_value());
  REQUIRE_FALSE(servicos->empty());
  const std::string existente = servicos->front();
  CAPTURE(existente);
  // existeServico matches the name whatever its case.
  CHECK(plataforma::existeServico(maiusculas(existente)));
  CHECK_FALSE(plataforma::existeServico("TmkServicoQueNaoExiste"));
  CHECK_FALSE(plataforma::abrirServico({}, "TmkServicoQueNaoExiste"));
  CHECK(plataforma::abrirServico({}, existente));
  CHECK_FALSE(plataforma::iniciarServico({}, "TmkServicoQueNaoExiste"));
  CHECK_FALSE(plataforma::pararServico({}, "TmkServicoQueNaoExiste"));

  plataforma::gravarDescricaoServico(existente, "Descri\xc3\xa7\xc3\xa3o de teste");
  CHECK(plataforma::lerDescricaoServico(existente) == "Descri\xc3\xa7\xc3\xa3o de teste");
  // Writing a description for a missing service does not throw, and reading it gives empty text. A
  // name with a backslash does throw.
  plataforma::gravarDescricaoServico("TmkServicoQueNaoExiste", "nada");
  CHECK(plataforma::lerDescricaoServico("TmkServicoQueNaoExiste").empty());
  CHECK_THROWS_AS(plataforma::gravarDescricaoServico(existente + "\\Parameters", "x"), EPlataforma);

  // A service key without the value.
  const wchar_t SemDescricao[] = L"SYSTEM\\CurrentControlSet\\Services\\TmkSemDescricao";
  HKEY chave = nullptr;
  // The key is created without a Description value, to show that reading it gives empty text. The
  // key is deleted afterward.
  REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, SemDescricao, 0, nullptr, 0, KEY_WRITE, nullptr,
                          &chave, nullptr) == ERROR_SUCCESS);
  RegCloseKey(chave);
  CHECK(plataforma::lerDescricaoServico("TmkSemDescricao").empty());
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, SemDescricao);
}

// Wine's own print spooler runs as a service that starts and stops on request.
TEST_CASE("serviço iniciado e parado, esperando o estado pedido") {
  // The list reports the name as registered, Spooler. Stopping it a second time still returns
  // true, so stopping a service already stopped counts as success.
  REQUIRE(plataforma::iniciarServico({}, "spooler"));
  const auto rodando = plataforma::listarServicos({}, SERVICE_WIN32, SERVICE_ACTIVE);
  REQUIRE(rodando.has_value());
  CHECK(std::find(rodando->begin(), rodando->end(), "Spooler") != rodando->end());
  CHECK(plataforma::pararServico({}, "Spooler"));
  const auto parados = plataforma::listarServicos({}, SERVICE_WIN32, SERVICE_INACTIVE);
  REQUIRE(parados.has_value());
  CHECK(std::find(parados->begin(), parados->end(), "Spooler") != parados->end());
  CHECK(plataforma::pararServico({}, "Spooler"));
  CHECK(plataforma::iniciarServico({}, "Spooler"));
}

TEST_CASE("variável global: registro da máquina e o próprio processo") {
  // The variable must land both in this process and in the machine's Session Manager environment
  // key.
  REQUIRE(plataforma::definirVariavelGlobal("TMK_GLOBAL", "valor \xc3\xa7"));
  CHECK(plataforma::variavelAmbiente("TMK_GLOBAL") == std::optional<std::string>("valor \xc3\xa7"));
  wchar_t lido[64] = {};
  // bytes starts as the buffer size in bytes, 64 wide characters being 128 bytes.
  DWORD bytes = sizeof lido;
  CHECK(RegGetValueW(HKEY_LOCAL_MACHINE,
                     L"System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                     L"TMK_GLOBAL", RRF_RT_REG_SZ, nullptr, lido, &bytes) == ERROR_SUCCESS);
  CHECK(std::wstring(lido) == L"valor \u00e7");
}

TEST_CASE("unidades e janelas") {
  // The drive letter is taken in either case, and a character that is not a letter throws.
  CHECK(plataforma::midiaNoDrive('c'));
  CHECK(plataforma::midiaNoDrive('C'));
  CHECK_THROWS_AS(plataforma::midiaNoDrive('1'), EPlataforma);
  CHECK_FALSE(plataforma::janelaAberta("TmkClasseQueNaoExiste", "Sem Janela"));
}

TEST_CASE("arquivo de segredos: só o usuário atual o acessa, nada herdado da pasta") {
  const TPastaTemporaria pasta;
  const fs::path arquivo = pasta.caminho() / "configuração.tmk";
  std::ofstream(arquivo) << "[FTP]\nSENHA=x\n";
  // After the restriction the owner must still read the file. Restricting a missing file throws.
  plataforma::restringirAoDono(texto(arquivo));
  verificarSomenteDono(arquivo);
  std::string linha;
  std::ifstream(arquivo) >> linha;
  CHECK(linha == "[FTP]");

  CHECK_THROWS_AS(plataforma::restringirAoDono(texto(pasta.caminho() / "ausente.tmk")),
                  EPlataforma);
}

// Made with its list: nobody else could open it before its first byte, and a name already taken
// is never opened.
TEST_CASE("arquivo de segredos criado só do dono, antes do primeiro byte") {
  const TPastaTemporaria pasta;
  const fs::path arquivo = pasta.caminho() / "TamaskelCloudDB.tc";
  // The descriptor must accept a write. A second create on the same name throws instead of opening
  // the existing file.
  const int descritor = plataforma::criarSoDoDono(texto(arquivo));
  REQUIRE(descritor != -1);
  verificarSomenteDono(arquivo);
  CHECK(_write(descritor, "x", 1) == 1);
  _close(descritor);
  CHECK_THROWS_AS(plataforma::criarSoDoDono(texto(arquivo)), EPlataforma);
}

// The new content takes the old file's place with its own list; a failed write leaves the old
// file and no temporary.
TEST_CASE("arquivo de segredos gravado por cima, ou nada deixado") {
  const TPastaTemporaria pasta;
  const fs::path alvo = pasta.caminho() / "configuração.tmk";
  std::ofstream(alvo) << "antigo\n";
  // The replaced file is checked for its own list and its new content.
  plataforma::gravarSoDoDono(texto(alvo), "novo\n");
  verificarSomenteDono(alvo);
  std::string linha;
  std::ifstream(alvo) >> linha;
  CHECK(linha == "novo");

  const fs::path ocupado = pasta.caminho() / "pasta";
  fs::create_directory(ocupado);
  // A directory at the target makes the write throw. The directory survives, and the folder still
  // holds only it and the target: 2 entries, so no temporary is left behind.
  CHECK_THROWS_AS(plataforma::gravarSoDoDono(texto(ocupado), "x"), EPlataforma);
  CHECK(fs::is_directory(ocupado));
  CHECK(std::distance(fs::directory_iterator(pasta.caminho()), fs::directory_iterator()) == 2);
}

// Resumed only when it is a plain file of the user's with one name: a second name (a hard link)
// would have the download written into another file.
TEST_CASE("parte de download retomada só quando é um arquivo comum do usuário") {
  const TPastaTemporaria pasta;
  const fs::path parte = pasta.caminho() / "base.fbk.abc-1.tmk-parte";
  // A missing part gives -1 rather than being created.
  CHECK(plataforma::abrirParteRetomavel(texto(parte)) == -1);
  std::ofstream(parte) << "começo";
  const int descritor = plataforma::abrirParteRetomavel(texto(parte));
  REQUIRE(descritor != -1);
  // começo is 7 bytes in UTF-8. Seeking to the end must return 7, so opening kept the content
  // instead of truncating it.
  CHECK(_lseeki64(descritor, 0, SEEK_END) == 7);
  CHECK(_write(descritor, "+", 1) == 1);
  _close(descritor);

  const fs::path outro = pasta.caminho() / "outro.txt";
  // A second name raises the link count, and the part is then refused. The folder itself is
  // refused too.
  REQUIRE(CreateHardLinkW(outro.c_str(), parte.c_str(), nullptr));
  CHECK(plataforma::abrirParteRetomavel(texto(parte)) == -1);
  fs::remove(outro);
  CHECK(plataforma::abrirParteRetomavel(texto(pasta.caminho())) == -1);
}

TEST_CASE("DLL carregada como as do programa: achada, ausente, ou presente mas inválida") {
  // No value means the DLL loaded. A value carries the reason it did not.
  CHECK_FALSE(plataforma::carregarDll("kernel32.dll").has_value());

  const auto ausente = plataforma::carregarDll("tmk_nao_existe.dll");
  REQUIRE(ausente.has_value());
  CHECK(ausente->naoEncontrada);
  CHECK_FALSE(ausente->motivo.empty());

  // Beside the program, where Windows looks first.
  const fs::path falsa = programaAtual().parent_path() / "tmk_falsa.dll";
  std::ofstream(falsa) << "não é uma DLL\n";
  const auto invalida = plataforma::carregarDll("tmk_falsa.dll");
  // The failed load leaves the fake DLL unheld, so it can be removed at once.
  fs::remove(falsa);
  REQUIRE(invalida.has_value());
  CHECK_FALSE(invalida->naoEncontrada);
  CHECK_FALSE(invalida->motivo.empty());
}

// The program's folder holds this test and a DLL of the same machine, made by the same linker;
// beside them a 32-bit DLL's header.
TEST_CASE("máquina do cabeçalho PE de programas e DLLs") {
  const fs::path pasta = programaAtual().parent_path();
  CHECK(plataforma::maquinaPE(texto(programaAtual())) == plataforma::MaquinaX64);
  // tmk_substituto.dll and this test are both x64; cabecalho_pe_32bits.dll's header names x86.
  CHECK(plataforma::maquinaPE(texto(pasta / "tmk_substituto.dll")) == plataforma::MaquinaX64);
  CHECK(plataforma::maquinaPE(texto(pasta / "cabecalho_pe_32bits.dll")) == plataforma::MaquinaX86);
}

TEST_CASE("DLL carregada de uma das pastas dadas, passando pela de outra máquina") {
  const TPastaTemporaria temporaria;
  const fs::path de32 = temporaria.caminho() / "Instância x86";
  const fs::path de64 = temporaria.caminho() / "Instância x64";
  fs::create_directories(de32);
  fs::create_directories(de64);
  fs::copy_file(programaAtual().parent_path() / "cabecalho_pe_32bits.dll",
                de32 / "tmk_cliente.dll");
  fs::copy_file(programaAtual().parent_path() / "tmk_substituto.dll", de64 / "tmk_cliente.dll");

  // With only the 32-bit folder, the failure names the file found and its machine, and nothing
  // stays loaded.
  const auto so32 = plataforma::carregarDll("tmk_cliente.dll", {texto(de32)});
  REQUIRE(so32.has_value());
  CHECK_FALSE(so32->naoEncontrada);
  CHECK(so32->arquivo == texto(de32 / "tmk_cliente.dll"));
  CHECK(so32->maquina == plataforma::MaquinaX86);
  CHECK(GetModuleHandleW(L"tmk_cliente.dll") == nullptr);

  // Given both folders, the x86 copy is passed over and the x64 copy loads, so no value is
  // returned.
  CHECK_FALSE(plataforma::carregarDll("tmk_cliente.dll", {texto(de32), texto(de64)}).has_value());
  // It stays loaded, found by name by whatever imports it.
  const HMODULE carregada = GetModuleHandleW(L"tmk_cliente.dll");
  REQUIRE(carregada != nullptr);
  wchar_t caminho[MAX_PATH];
  const DWORD tamanho = GetModuleFileNameW(carregada, caminho, MAX_PATH);
  // fs::equivalent compares the loaded module's file with the x64 copy, whatever form the path
  // takes.
  CHECK(fs::equivalent(fs::path(std::wstring(caminho, tamanho)), de64 / "tmk_cliente.dll"));
  FreeLibrary(carregada);
}

TEST_CASE("instância padrão do Firebird nas vistas de 64 e de 32 bits do registro") {
  // Each case lists its folders without a trailing backslash, each followed by its bin subfolder,
  // 64-bit view first. The same folder in both views appears once, and no key gives an empty list.
  struct TCaso {
    const wchar_t* pasta64;
    const wchar_t* pasta32;
    std::vector<std::string> esperadas;
  };
  const TCaso casos[] = {
      {nullptr, nullptr, {}},
      {L"C:\\Program Files\\Firebird\\Firebird_3_0\\",
       nullptr,
       {"C:\\Program Files\\Firebird\\Firebird_3_0",
        "C:\\Program Files\\Firebird\\Firebird_3_0\\bin"}},
      {nullptr,
       L"C:\\Arquivos de Programas\\Firebird\\Firebird_2_5",
       {"C:\\Arquivos de Programas\\Firebird\\Firebird_2_5",
        "C:\\Arquivos de Programas\\Firebird\\Firebird_2_5\\bin"}},
      {L"D:\\Firebird 4",
       L"D:\\Firebird 2.5 Ç\\",
       {"D:\\Firebird 4", "D:\\Firebird 4\\bin", "D:\\Firebird 2.5 \xc3\x87",
        "D:\\Firebird 2.5 \xc3\x87\\bin"}},
      {L"C:\\Firebird\\", L"C:\\Firebird", {"C:\\Firebird", "C:\\Firebird\\bin"}},
  };
  for (const TCaso& caso : casos) {
    std::optional<TInstanciaFirebird> de64;
    std::optional<TInstanciaFirebird> de32;
    // emplace creates the key only for this case. Both destructors run at the end of the
    // iteration, so the keys are gone before the next case.
    if (caso.pasta64) de64.emplace(KEY_WOW64_64KEY, caso.pasta64);
    if (caso.pasta32) de32.emplace(KEY_WOW64_32KEY, caso.pasta32);
    CHECK(plataforma::pastasInstanciaFirebird() == caso.esperadas);
  }
}

// The test program doubles as the helper that the process tests start.
int main(int argc, char** argv) {
  // The helper modes come before doctest. --criar-marcador writes the file named by argv[2], and
  // --dormir lives 60 s so it can be found and terminated.
  const std::string modo = argc > 1 ? argv[1] : "";
  if (modo == "--criar-marcador" && argc > 2) {
    std::ofstream(argv[2]) << "criado\n";
    return 0;
  }
  if (modo == "--dormir") {
    std::this_thread::sleep_for(60s);
    return 0;
  }
  // With DOCTEST_CONFIG_IMPLEMENT, main is this file's own. The test cases below it are registered
  // at static initialization and run here too.
  doctest::Context contexto(argc, argv);
  return contexto.run();
}

TEST_CASE("tarefa agendada: o XML escapa o caminho do programa") {
  // Hour 7 and minute 5 must appear as 07:05:00 in the start boundary. All five XML special
  // characters in the path must come out as entities.
  const std::string xml = plataforma::xmlTarefaDiaria(
      7, 5, "C:\\Program Files\\A & B <x>\\FTP\"Tamaskel'.exe", "enviar-automatico");
  CHECK(xml.find("<Command>C:\\Program Files\\A &amp; B &lt;x&gt;\\FTP&quot;Tamaskel&apos;.exe"
                 "</Command>") != std::string::npos);
  CHECK(xml.find("<Arguments>enviar-automatico</Arguments>") != std::string::npos);
  CHECK(xml.find("<StartBoundary>2000-01-01T07:05:00</StartBoundary>") != std::string::npos);
}

// Wine's Task Scheduler registers the task (keeping its file under system32\tasks) and deletes it;
// it does not run tasks, nor keep their triggers and actions.
TEST_CASE("tarefa agendada: criada pelo schtasks.exe a partir do XML e removida") {
  const TPastaTemporaria pasta;
  const fs::path xml = pasta.caminho() / "tarefa.xml";
  gravarUtf16(xml, plataforma::xmlTarefaDiaria(23, 0, "C:\\Program Files\\FTPTamaskel.exe",
                                               "enviar-automatico"));
  const std::string nome = "FTPTamaskel teste";
  wchar_t sistema[MAX_PATH];
  REQUIRE(GetSystemDirectoryW(sistema, MAX_PATH) > 0);
  // Wine keeps the registered task as a file named after the task under system32\tasks.
  const fs::path registrada = fs::path(sistema) / L"tasks" / nome;

  CHECK(schtasks(plataforma::argumentosCriarTarefa(nome, texto(xml))) == 0);
  CHECK(fs::exists(registrada));
  // A second create with the same name also exits 0, so the arguments from argumentosCriarTarefa
  // let an existing task be replaced.
  CHECK(schtasks(plataforma::argumentosCriarTarefa(nome, texto(xml))) == 0);
  CHECK(schtasks(plataforma::argumentosRemoverTarefa(nome)) == 0);
  CHECK_FALSE(fs::exists(registrada));
  // Once the task is removed, removing it again must exit non-zero.
  CHECK(schtasks(plataforma::argumentosRemoverTarefa(nome)) != 0);
}
