#pragma once

#include <QString>
#include <QtGlobal>

#include "support/plataforma/registro_versao.h"

// Scoped: the names repeat those of TVersaoFase and TVersaoSO.
enum class TZEVVersaoFase { NO_VERSION, ALFA, BETA, RELEASE_CANDIDATE, RELEASE };

enum class TZEVVersaoSO {
  vsoNenhum,
  vsoWin2000,
  vsoWinXp,
  vsoWinXpPro,
  vsoWinServer2003,
  vsoWinServer2003R2,
  vsoWinVista,
  vsoWinServer2008,
  vsoWinServer2008R2,
  vsoWin7,
  vsoWinServer2012,
  vsoWin8,
  vsoWinServer2012R2,
  vsoWin81,
  vsoWinServer2016,
  vsoWin10
};

// The in-house library's variant of TVersao: its own phases and full-version layout, a finer
// Windows detection and a version comparison. Its state is process-wide and apart from
// TVersao's; use it from the main thread.
class TZEVVersao {
 public:
  TZEVVersao() = delete;

  // The running program's full version ("1.2.0.14/R").
  static QString GetVersaoExe();
  // The release number last read; reads the running program's when it is still 0.
  static quint16 GetReleaseExe();
  // "major.minor.release.build[.extra][/phase]", or "0.0.0.0.0" when the file has no version.
  static QString GetFullVersion(const QString& aFile);
  // "major.minor.release.build", or "0.0.0.0" when the file has no version.
  static QString GetVersion(const QString& aFile);

  static TZEVVersaoSO VersaoSO();
  // The system's own product name ("Windows 10 Pro"; elsewhere the distribution's name).
  static QString VersaoSODescricao();
  static TZEVVersaoSO Classificar(const TVersaoSistema& sistema);

  static void SetFase(TZEVVersaoFase fase);
  static TZEVVersaoFase GetFase();
  // Sets the extra number appended to the full version when it is above 0.
  static void SetZevdef(quint32 extra);

  // Whether the versions differ: false only when both have as many items (split at "." and at
  // blanks) and every pair holds the same integer; any item that is no integer makes them differ.
  static bool checkVersoes(const QString& versaoInstalada, const QString& versaoDisponivel);
};
