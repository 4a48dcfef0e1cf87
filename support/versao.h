#pragma once

#include <QString>
#include <QtGlobal>

#include "support/plataforma/registro_versao.h"

enum TVersaoFase { ALFA, BETA, RELEASE_CANDIDATE, RELEASE };

enum TVersaoSO { vsoNenhum, vsoWin95, vsoWin98, vsoWinXP, vsoWinVista, vsoWin7, vsoWinCE, vsoWin8 };

// A Windows version as the program names it, with the text that describes it to the user.
struct TClassificacaoSO {
  TVersaoSO versao = vsoNenhum;
  QString descricao;
};

// The letter a full version carries for the phase ("A", "B", "RC", "R").
QString LetraFase(TVersaoFase fase);
// "major.minor.release.build".
QString TextoVersao(const TNumerosVersao& numeros);

// The program's own version text and the operating system it runs on.
// All state is process-wide (phase, extra number, last release read, detected system);
// use it from the main thread.
class TVersao {
 public:
  TVersao() = delete;

  // The running program's full version ("1.2.0.14/R").
  static QString GetVersaoExe();
  // The release number last read; reads the running program's when it is still 0.
  static quint16 GetReleaseExe();
  // "major.minor.release.build/phase[/extra]", or "0.0.0.0" when the file has no version.
  static QString GetFullVersion(const QString& aFile);
  // "major.minor.release.build", or "0.0.0.0" when the file has no version.
  static QString GetVersion(const QString& aFile);

  static TVersaoSO VersaoSO();
  static QString VersaoSODescricao();
  static TClassificacaoSO Classificar(const TVersaoSistema& sistema);

  static void SetFase(TVersaoFase fase);
  static TVersaoFase GetFase();
  // Sets the extra number appended to the full version when it is above 0.
  static void SeTdef(quint32 extra);
};
