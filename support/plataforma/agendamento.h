#pragma once

#include <string>
#include <vector>

// The current user's daily task in Windows' Task Scheduler, through schtasks.exe, without Qt:
// texts are UTF-8. The task is described in the Task Scheduler's XML, where the program and its
// argument are elements of their own: nothing of a path has to survive a command line's quoting.
namespace plataforma {

// The task: every day at `hora`:`minuto` (and at the next logon after a time the computer was
// off), `programa` runs with the one word `argumento`, as the user who registers it, only while
// that user is logged on. To be written in UTF-16 with a byte order mark, as schtasks.exe reads
// it.
std::string xmlTarefaDiaria(int hora, int minuto, const std::string& programa,
                            const std::string& argumento);
// Creates the task `tarefa` from the XML file, or replaces one of that name.
std::vector<std::string> argumentosCriarTarefa(const std::string& tarefa,
                                               const std::string& arquivoXml);
std::vector<std::string> argumentosRemoverTarefa(const std::string& tarefa);
// Succeeds only when the task exists.
std::vector<std::string> argumentosConsultarTarefa(const std::string& tarefa);

}  // namespace plataforma
