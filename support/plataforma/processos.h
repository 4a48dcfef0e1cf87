#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Processes of this machine, without Qt: texts are UTF-8.
namespace plataforma {

// Identifiers of the running processes whose executable is `programa`, compared without regard
// to letter case: the whole path when `programa` names a folder, else the file name alone.
// All processes are looked at, however many run.
std::vector<std::uint32_t> processosDoPrograma(const std::string& programa);
// The command line the process was started with. Raises EPlataforma when there is no such
// process or the system does not say.
std::string linhaDeComando(std::uint32_t processo);
// Ends the process at once; false when it could not be ended.
bool terminarProcesso(std::uint32_t processo);
// Identifiers of the process's threads; empty when there is no such process.
std::vector<std::uint32_t> threadsDoProcesso(std::uint32_t processo);
// Starts `programa` (a path, or a name looked up as the system looks up programs) with the
// command-line parameters; on Windows in a console of its own, its window shown or hidden.
// When `esperar`, returns once it has ended. False when it could not be started.
bool iniciarProcesso(const std::string& programa, const std::string& parametros, bool mostrar,
                     bool esperar);

}  // namespace plataforma
