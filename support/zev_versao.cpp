/*
 * Reads version numbers and the operating system in the same way as TVersao, but keeps separate
 * process-wide state of its own. lerNumeros records the release number for GetReleaseExe.
 * detectarSistema caches both the classification and the product name, and VersaoSO and
 * VersaoSODescricao both go through it. Classificar recognises only the NT platform, going by the
 * major number, then the minor number and the edition flags. GetFullVersion appends the extra
 * number after a dot and the phase letter after a slash. checkVersoes splits both texts with
 * itensVersao and compares them one integer at a time.
 */
#include "support/zev_versao.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <optional>

#include "support/versao.h"

namespace {

using S = TZEVVersaoSO;

// NO_VERSION adds no phase suffix, so a full version carries none until SetFase picks a phase.
TZEVVersaoFase Fase = TZEVVersaoFase::NO_VERSION;
quint32 NumeroExtra = 0;
// This lives in a separate unnamed namespace from TVersao's variable of the same name, so the two
// release numbers never affect each other.
quint16 NumeroRelease = 0;
TZEVVersaoSO SistemaDetectado = S::vsoNenhum;
QString DescricaoSistema;

// A successful read becomes this class's stored release number.
std::optional<TNumerosVersao> lerNumeros(const QString& arquivo) {
  const auto numeros = lerRegistroVersao(QDir::toNativeSeparators(arquivo).toStdString());
  if (numeros) NumeroRelease = numeros->release;
  return numeros;
}

// Detects the system again for as long as it is not recognised.
void detectarSistema() {
  // While the system stays unrecognised, both the classification and DescricaoSistema are read
  // again on every call.
  if (SistemaDetectado != S::vsoNenhum) return;
  const TVersaoSistema sistema = lerVersaoSistema();
  SistemaDetectado = TZEVVersao::Classificar(sistema);
  DescricaoSistema = QString::fromStdString(sistema.nomeProduto);
}

TZEVVersaoSO versao5(const TVersaoSistema& sistema) {
  switch (sistema.minor) {
    case 0:
      return S::vsoWin2000;
    case 1:
      return S::vsoWinXp;
    case 2:
      // On major 5, minor 2 is the server family, and the R2 flag picks between its two entries.
      return sistema.servidor2003R2 ? S::vsoWinServer2003R2 : S::vsoWinServer2003;
    default:
      return S::vsoNenhum;
  }
}

TZEVVersaoSO versao6(const TVersaoSistema& sistema) {
  const bool estacao = sistema.estacaoTrabalho;
  switch (sistema.minor) {
    case 0:
      // estacaoTrabalho picks the desktop edition; without it, the server edition of the same
      // kernel version is returned.
      return estacao ? S::vsoWinVista : S::vsoWinServer2008;
    case 1:
      return estacao ? S::vsoWin7 : S::vsoWinServer2008R2;
    case 2:
      return estacao ? S::vsoWin8 : S::vsoWinServer2012;
    case 3:
      return estacao ? S::vsoWin81 : S::vsoWinServer2012R2;
    default:
      return S::vsoNenhum;
  }
}

// The rule of a delimited text with "." as delimiter: blanks (control characters and space)
// also end an item and are skipped around delimiters, and a delimiter at the very end adds an
// empty item.
QStringList itensVersao(QStringView texto) {
  // Any code unit up to U+0020 counts as blank, which covers the control characters and the space.
  const auto branco = [](QChar c) { return c.unicode() <= u' '; };
  // Everything from the first NUL character on is ignored.
  const auto fim = texto.indexOf(QChar(u'\0'));
  if (fim >= 0) texto = texto.left(fim);
  QStringList itens;
  qsizetype i = 0;
  const auto pularBrancos = [&] {
    while (i < texto.size() && branco(texto[i])) ++i;
  };
  pularBrancos();
  while (i < texto.size()) {
    const qsizetype inicio = i;
    while (i < texto.size() && !branco(texto[i]) && texto[i] != u'.') ++i;
    // This item is empty when a delimiter directly follows another delimiter, e.g. "1..2" gives
    // "1", "" and "2".
    itens << texto.mid(inicio, i - inicio).toString();
    pularBrancos();
    if (i < texto.size() && texto[i] == u'.') {
      // Example: "1.2." gives "1", "2" and ""; " 1 . 2 " and "1 2" both give "1" and "2"; an empty
      // or all-blank text gives an empty list.
      if (++i == texto.size()) itens << QString();
      pularBrancos();
    }
  }
  return itens;
}

}  // namespace

QString TZEVVersao::GetVersaoExe() {
  return GetFullVersion(QCoreApplication::applicationFilePath());
}

quint16 TZEVVersao::GetReleaseExe() {
  if (NumeroRelease == 0) GetVersaoExe();
  return NumeroRelease;
}

QString TZEVVersao::GetFullVersion(const QString& aFile) {
  const auto numeros = lerNumeros(aFile);
  if (!numeros) return QStringLiteral("0.0.0.0.0");
  QString texto = TextoVersao(*numeros);
  if (NumeroExtra > 0) texto += u'.' + QString::number(NumeroExtra);
  // TZEVVersaoFase is TVersaoFase with NO_VERSION in front.
  if (Fase != TZEVVersaoFase::NO_VERSION)
    texto += u'/' + LetraFase(static_cast<TVersaoFase>(static_cast<int>(Fase) - 1));
  return texto;
}

QString TZEVVersao::GetVersion(const QString& aFile) {
  const auto numeros = lerNumeros(aFile);
  return numeros ? TextoVersao(*numeros) : QStringLiteral("0.0.0.0");
}

TZEVVersaoSO TZEVVersao::VersaoSO() {
  detectarSistema();
  return SistemaDetectado;
}

QString TZEVVersao::VersaoSODescricao() {
  detectarSistema();
  return DescricaoSistema;
}

TZEVVersaoSO TZEVVersao::Classificar(const TVersaoSistema& sistema) {
  // The 9x, CE and other platforms all give vsoNenhum.
  if (sistema.plataforma != TPlataformaSistema::WindowsNT) return S::vsoNenhum;
  switch (sistema.major) {
    case 5:
      return versao5(sistema);
    case 6:
      return versao6(sistema);
    case 10:
      // For every major 10, only the workstation flag decides; the minor number is not checked.
      return sistema.estacaoTrabalho ? S::vsoWin10 : S::vsoWinServer2016;
    default:
      return S::vsoNenhum;
  }
}

void TZEVVersao::SetFase(TZEVVersaoFase fase) {
  Fase = fase;
}

TZEVVersaoFase TZEVVersao::GetFase() {
  return Fase;
}

void TZEVVersao::SetZevdef(quint32 extra) {
  NumeroExtra = extra;
}

bool TZEVVersao::checkVersoes(const QString& versaoInstalada, const QString& versaoDisponivel) {
  const QStringList instalada = itensVersao(versaoInstalada);
  const QStringList disponivel = itensVersao(versaoDisponivel);
  // A position that one version lacks counts as a difference.
  if (instalada.size() != disponivel.size()) return true;
  for (qsizetype i = 0; i < instalada.size(); ++i) {
    bool lidaInstalada = false;
    bool lidaDisponivel = false;
    const int numeroInstalado = instalada[i].toInt(&lidaInstalada);
    const int numeroDisponivel = disponivel[i].toInt(&lidaDisponivel);
    if (!lidaInstalada || !lidaDisponivel || numeroInstalado != numeroDisponivel) return true;
  }
  return false;
}
