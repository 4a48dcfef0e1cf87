/*
 * Builds the program's version text and names the Windows version it runs on, keeping every piece
 * of state in process-wide variables of the unnamed namespace. Each version read goes through
 * lerNumeros, which also records the release number that GetReleaseExe hands back. System
 * detection is cached by sistemaAtual, which VersaoSO and VersaoSODescricao both go through, while
 * Classificar turns platform and major/minor numbers into a TVersaoSO and its description. SetFase
 * and SeTdef change only what later GetFullVersion calls append.
 */
#include "support/versao.h"

#include <QCoreApplication>
#include <QDir>
#include <optional>

namespace {

// Starts at ALFA, so full versions end in "/A" until SetFase is called.
TVersaoFase Fase = ALFA;
// 0 means no extra number is appended to the full version.
quint32 NumeroExtra = 0;
// 0 also stands for "not read yet", so a file whose release really is 0 makes GetReleaseExe read
// the executable again on every call.
quint16 NumeroRelease = 0;
// Default-built with versao vsoNenhum, which sistemaAtual takes as "not detected yet".
TClassificacaoSO SistemaDetectado;

QString versaoNula() {
  return QStringLiteral("0.0.0.0");
}

QString nomeSO(TVersaoSO versao) {
  switch (versao) {
    case vsoNenhum:
      return QStringLiteral("N/C");
    case vsoWin95:
      return QStringLiteral("Windows 95");
    case vsoWin98:
      return QStringLiteral("Windows 98/95 Osr2");
    case vsoWinXP:
      return QStringLiteral("Windows XP");
    case vsoWinVista:
      return QStringLiteral("Windows Vista");
    case vsoWin7:
      return QStringLiteral("Windows 7");
    case vsoWinCE:
      return QStringLiteral("Windows CE");
    case vsoWin8:
      return QStringLiteral("Windows 8");
  }
  return {};
}

// Any NT other than 6.x (2000, XP, 10, 11) is reported as XP.
TVersaoSO versaoNT(std::uint32_t major, std::uint32_t minor) {
  // Example: major 10 gives vsoWinXP; major 6 with minor 3 falls to the default and gives
  // vsoWinVista.
  if (major != 6) return vsoWinXP;
  switch (minor) {
    case 1:
      return vsoWin7;
    case 2:
      return vsoWin8;
    default:
      return vsoWinVista;
  }
}

TVersaoSO versaoDe(const TVersaoSistema& sistema) {
  switch (sistema.plataforma) {
    case TPlataformaSistema::Win32s:
      return vsoWin95;
    case TPlataformaSistema::Windows9x:
      return vsoWin98;
    case TPlataformaSistema::WindowsCE:
      return vsoWinCE;
    case TPlataformaSistema::WindowsNT:
      return versaoNT(sistema.major, sistema.minor);
    case TPlataformaSistema::Outra:
      return vsoNenhum;
  }
  return vsoNenhum;
}

// Detects the system again for as long as it is not recognised.
const TClassificacaoSO& sistemaAtual() {
  // A system classified as vsoNenhum (platform Outra) is read and classified again on every call.
  if (SistemaDetectado.versao == vsoNenhum)
    SistemaDetectado = TVersao::Classificar(lerVersaoSistema());
  return SistemaDetectado;
}

// A successful read becomes the stored release number.
std::optional<TNumerosVersao> lerNumeros(const QString& arquivo) {
  const auto numeros = lerRegistroVersao(QDir::toNativeSeparators(arquivo).toStdString());
  if (numeros) NumeroRelease = numeros->release;
  return numeros;
}

}  // namespace

QString LetraFase(TVersaoFase fase) {
  switch (fase) {
    case ALFA:
      return QStringLiteral("A");
    case BETA:
      return QStringLiteral("B");
    case RELEASE_CANDIDATE:
      return QStringLiteral("RC");
    case RELEASE:
      return QStringLiteral("R");
  }
  return {};
}

QString TextoVersao(const TNumerosVersao& numeros) {
  return QString::asprintf("%d.%d.%d.%d", numeros.major, numeros.minor, numeros.release,
                           numeros.build);
}

QString TVersao::GetVersaoExe() {
  return GetFullVersion(QCoreApplication::applicationFilePath());
}

quint16 TVersao::GetReleaseExe() {
  // Called only for the side effect of lerNumeros; when the read fails, NumeroRelease stays 0 and
  // 0 is returned.
  if (NumeroRelease == 0) GetVersaoExe();
  return NumeroRelease;
}

QString TVersao::GetFullVersion(const QString& aFile) {
  const auto numeros = lerNumeros(aFile);
  if (!numeros) return versaoNula();
  QString texto = TextoVersao(*numeros) + u'/' + LetraFase(Fase);
  if (NumeroExtra > 0) texto += u'/' + QString::number(NumeroExtra);
  return texto;
}

QString TVersao::GetVersion(const QString& aFile) {
  // This read also overwrites the stored release, so calling it on another file changes what
  // GetReleaseExe returns.
  const auto numeros = lerNumeros(aFile);
  return numeros ? TextoVersao(*numeros) : versaoNula();
}

TVersaoSO TVersao::VersaoSO() {
  return sistemaAtual().versao;
}

QString TVersao::VersaoSODescricao() {
  return sistemaAtual().descricao;
}

TClassificacaoSO TVersao::Classificar(const TVersaoSistema& sistema) {
  const TVersaoSO versao = versaoDe(sistema);
  // Example: NT 6.1 build 7601 gives {vsoWin7, "Windows 7 versão 6.1.7601"}; platform Outra gives
  // a description starting "N/C versão".
  return {versao, QStringLiteral("%1 versão %2.%3.%4")
                      .arg(nomeSO(versao), QString::number(sistema.major),
                           QString::number(sistema.minor), QString::number(sistema.build))};
}

void TVersao::SetFase(TVersaoFase fase) {
  Fase = fase;
}

TVersaoFase TVersao::GetFase() {
  return Fase;
}

void TVersao::SeTdef(quint32 extra) {
  NumeroExtra = extra;
}
