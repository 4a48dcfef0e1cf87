/*
 * Builds the texts handed to schtasks.exe: the XML of a daily task, with the program and argument
 * escaped into their own elements, and the argument lists that create, delete or query a task by
 * name. Nothing here runs a process or writes a file. Callers write the XML themselves and pass
 * its path to argumentosCriarTarefa.
 */
#include "support/plataforma/agendamento.h"

#include <cstdio>

namespace plataforma {

namespace {

// Escapes the five XML special characters one byte at a time. UTF-8 multibyte sequences pass
// through unchanged, since none of their bytes falls below 0x80.
std::string escaparXml(const std::string& texto) {
  std::string escapado;
  for (const char c : texto) {
    switch (c) {
      case '&':
        escapado += "&amp;";
        break;
      case '<':
        escapado += "&lt;";
        break;
      case '>':
        escapado += "&gt;";
        break;
      case '"':
        escapado += "&quot;";
        break;
      case '\'':
        escapado += "&apos;";
        break;
      default:
        escapado += c;
    }
  }
  return escapado;
}

std::string horaMinuto(int hora, int minuto) {
  // For hora 7 and minuto 5 this gives "07:05". snprintf cuts anything longer than seven
  // characters to fit the eight bytes.
  char texto[8];
  std::snprintf(texto, sizeof texto, "%02d:%02d", hora, minuto);
  return texto;
}

}  // namespace

std::string xmlTarefaDiaria(int hora, int minuto, const std::string& programa,
                            const std::string& argumento) {
  // The start date is fixed in the past, so the calendar trigger is already in force and only the
  // time of day matters; the seconds are always 00.
  return "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n"
         "<Task version=\"1.2\" "
         "xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\n"
         "  <Triggers>\n"
         "    <CalendarTrigger>\n"
         "      <StartBoundary>2000-01-01T" +
         horaMinuto(hora, minuto) +
         ":00</StartBoundary>\n"
         "      <ScheduleByDay><DaysInterval>1</DaysInterval></ScheduleByDay>\n"
         "    </CalendarTrigger>\n"
         "  </Triggers>\n"
         "  <Principals>\n"
         "    <Principal id=\"Author\">\n"
         "      <LogonType>InteractiveToken</LogonType>\n"
         "      <RunLevel>LeastPrivilege</RunLevel>\n"
         "    </Principal>\n"
         "  </Principals>\n"
         "  <Settings>\n"
         "    <StartWhenAvailable>true</StartWhenAvailable>\n"
         "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\n"
         "  </Settings>\n"
         "  <Actions Context=\"Author\">\n"
         "    <Exec>\n"
         "      <Command>" +
         escaparXml(programa) +
         "</Command>\n"
         "      <Arguments>" +
         escaparXml(argumento) +
         "</Arguments>\n"
         "    </Exec>\n"
         "  </Actions>\n"
         "</Task>\n";
}

std::vector<std::string> argumentosCriarTarefa(const std::string& tarefa,
                                               const std::string& arquivoXml) {
  // /F replaces an existing task of the same name without asking.
  return {"/Create", "/XML", arquivoXml, "/TN", tarefa, "/F"};
}

std::vector<std::string> argumentosRemoverTarefa(const std::string& tarefa) {
  return {"/Delete", "/TN", tarefa, "/F"};
}

std::vector<std::string> argumentosConsultarTarefa(const std::string& tarefa) {
  return {"/Query", "/TN", tarefa};
}

}  // namespace plataforma
