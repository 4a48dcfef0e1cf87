/*
 * Maps each TValorAmbiente to an environment variable, an upper-case flag and a POSIX fallback.
 * LerValorAmbiente applies them: the variable first, and the fallback only off Windows and only
 * when the variable is empty.
 */
#include "support/ambiente.h"

#include <functional>

#include "support/plataforma/sistema.h"

namespace {

#ifdef _WIN32
constexpr bool Windows = true;
#else
constexpr bool Windows = false;
#endif

// maiusculas applies to whatever was read, fallback included; reservaPosix may be empty.
struct TFonte {
  const char* variavel;
  bool maiusculas;
  std::function<QString()> reservaPosix;
};

QString variavel(const char* nome) {
  return qEnvironmentVariable(nome);
}

QString temporarioPosix() {
  const QString pasta = variavel("TMPDIR");
  return pasta.isEmpty() ? QStringLiteral("/tmp") : pasta;
}

QString dadosLocaisPosix() {
  QString dados = variavel("XDG_DATA_HOME");
  if (!dados.isEmpty()) return dados;
  const QString casa = variavel("HOME");
  return casa.isEmpty() ? QString() : casa + QStringLiteral("/.local/share");
}

TFonte fonte(TValorAmbiente valor) {
  switch (valor) {
    case TValorAmbiente::Usuario:
      // Usuario and Computador are upper-cased on every platform, so a POSIX user bob reads as
      // BOB.
      return {"USERNAME", true, [] { return variavel("USER"); }};
    case TValorAmbiente::Temporario:
      return {"TEMP", Windows, temporarioPosix};
    case TValorAmbiente::Desktop:
      return {"HOMEPATH", Windows, [] { return variavel("HOME"); }};
    case TValorAmbiente::Computador:
      return {"COMPUTERNAME", true,
              [] { return QString::fromStdString(plataforma::nomeComputador()); }};
    case TValorAmbiente::ProgramFiles:
      // With no fallback, off Windows only the variable programfiles itself is read.
      return {"programfiles", Windows, nullptr};
    case TValorAmbiente::LocalAppData:
      return {"LOCALAPPDATA", false, dadosLocaisPosix};
  }
  // Reached only for a value outside the enumeration.
  return {"", false, nullptr};
}

}  // namespace

QString LerValorAmbiente(TValorAmbiente valor) {
  const TFonte origem = fonte(valor);
  QString lido = variavel(origem.variavel);
  if (lido.isEmpty() && !Windows && origem.reservaPosix) lido = origem.reservaPosix();
  return origem.maiusculas ? lido.toUpper() : lido;
}
