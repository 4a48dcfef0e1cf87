#pragma once

#include <QString>

// The values behind TZEVFuncoesAPI's name and path getters.
enum class TValorAmbiente { Usuario, Temporario, Desktop, Computador, ProgramFiles, LocalAppData };

// Reads the value afresh, in its stored form. Windows: the variable USERNAME, TEMP, HOMEPATH,
// COMPUTERNAME, programfiles or LOCALAPPDATA, upper-case except LOCALAPPDATA. Elsewhere, when that
// variable is unset: USER, TMPDIR or "/tmp", HOME, the host name, nothing, XDG_DATA_HOME or
// "$HOME/.local/share"; paths keep their letter case there, since the file system heeds it.
QString LerValorAmbiente(TValorAmbiente valor);
