#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// What only Windows has: services, the registry, shutdown, drives and top-level windows. Texts
// are UTF-8. Elsewhere each operation raises ENaoSuportado.
namespace plataforma {

struct TFecharServico {
  void operator()(void* alca) const;
};
// An open service handle (SC_HANDLE), closed with its owner; empty when it could not be opened.
using TAlcaServico = std::unique_ptr<void, TFecharServico>;

// An empty `maquina` is this machine.
TAlcaServico abrirServico(const std::string& maquina, const std::string& servico);
// Start or stop the service and wait while it reports progress; whether it then runs (or is
// stopped). False when the manager or the service cannot be opened.
bool iniciarServico(const std::string& maquina, const std::string& servico);
bool pararServico(const std::string& maquina, const std::string& servico);
// The names of all services of the type and state (the system's SERVICE_* values); empty when
// the manager cannot be opened.
std::optional<std::vector<std::string>> listarServicos(const std::string& maquina,
                                                       std::uint32_t tipo, std::uint32_t estado);
// Whether a Win32 service of that name exists here, compared without regard to letter case.
bool existeServico(const std::string& servico);
// Value "Description" of the service's registry key. Writing does nothing when the key does
// not exist; reading gives empty text then. A name holding "\" is refused.
void gravarDescricaoServico(const std::string& servico, const std::string& descricao);
std::string lerDescricaoServico(const std::string& servico);

// Sets a machine-wide environment variable and tells the running programs; false when the
// machine's environment key cannot be opened.
bool definirVariavelGlobal(const std::string& nome, const std::string& valor);
// Logs off, shuts down or restarts as the system's EWX_* flags say; whether Windows accepted.
bool sairDoWindows(std::uint32_t flags);
// Whether a medium is in the drive of that letter (either case), without the system's
// critical-error box; beeps when the drive cannot be read.
bool midiaNoDrive(char letra);
// Whether a top-level window of that class and title exists; an empty text matches any.
bool janelaAberta(const std::string& classe, const std::string& titulo);

// Why a DLL did not load: naoEncontrada when no file of that name was found; otherwise the first
// file found that did not load (empty when Windows does not say which), its PE machine (0 when
// unknown) and the system's reason.
struct TFalhaDll {
  bool naoEncontrada = false;
  std::string motivo;
  std::string arquivo;
  std::uint16_t maquina = 0;
};
// Loads the DLL for the rest of the program's life, so that Windows finds it already loaded when
// a module imports it by name: from the program's folder, else from the first of the folders
// (UTF-8) that has it, each by its full path with its own DLLs looked for beside it, else as
// Windows looks for the program's imports (the system's folders, PATH). A file built for another
// machine (32 or 64 bits) is passed over. Empty when it loaded.
std::optional<TFalhaDll> carregarDll(const std::string& nome,
                                     const std::vector<std::string>& pastas = {});
// The folders of Firebird's default instance, as the registry names it (value DefaultInstance of
// HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances) in its 64-bit view and then its
// 32-bit one, each followed by its bin sub-folder: where each Firebird version keeps its client.
std::vector<std::string> pastasInstanciaFirebird();

}  // namespace plataforma
