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

// Why Windows does not load the DLL, looked for as this program's own imports are (the program's
// folder first, then the system's folders and PATH); naoEncontrada when no file of that name is
// there. Empty when it loads (it is released again).
struct TFalhaDll {
  bool naoEncontrada = false;
  std::string motivo;
};
std::optional<TFalhaDll> carregarDll(const std::string& nome);

}  // namespace plataforma
