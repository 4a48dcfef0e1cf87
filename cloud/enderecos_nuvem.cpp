/*
 * Builds the drives' base addresses from the deployment file's CLOUD section. Each key is read and
 * trimmed, and a missing or blank value falls back to the real service's address. The CA path has
 * no fallback and stays empty when not given. The return port keeps its default unless the file
 * names a valid port.
 */
#include "cloud/enderecos_nuvem.h"

namespace {

QString valorOu(const TImplantacao& implantacao, const char* chave, const char* padrao) {
  const QString valor = implantacao.valor(QStringLiteral("CLOUD"), QLatin1String(chave)).trimmed();
  // A value of spaces only counts as absent, because it is trimmed before the test.
  return valor.isEmpty() ? QLatin1String(padrao) : valor;
}

// A port that is not a number from 1 to 65535 is taken as not given.
int portaOu(const TImplantacao& implantacao, const char* chave, int padrao) {
  bool ok = false;
  const int porta =
      implantacao.valor(QStringLiteral("CLOUD"), QLatin1String(chave)).trimmed().toInt(&ok);
  // For example, "0", "70000" or "abc" all give `padrao`, while " 8890 " gives 8890 once trimmed.
  return ok && porta > 0 && porta <= 65535 ? porta : padrao;
}

}  // namespace

TEnderecosNuvem TEnderecosNuvem::daImplantacao(const TImplantacao& implantacao) {
  // The braces fill the fields in their declared order, so a field added to TEnderecosNuvem must
  // take the same position in this list.
  return {valorOu(implantacao, "DropboxAutorizacao", "https://www.dropbox.com"),
          valorOu(implantacao, "DropboxApi", "https://api.dropboxapi.com"),
          valorOu(implantacao, "DropboxConteudo", "https://content.dropboxapi.com"),
          valorOu(implantacao, "GoogleAutorizacao", "https://accounts.google.com"),
          valorOu(implantacao, "GoogleToken", "https://oauth2.googleapis.com"),
          valorOu(implantacao, "GoogleApi", "https://www.googleapis.com"),
          valorOu(implantacao, "MicrosoftAutorizacao", "https://login.microsoftonline.com"),
          valorOu(implantacao, "MicrosoftGraph", "https://graph.microsoft.com"),
          implantacao.valor(QStringLiteral("CLOUD"), QStringLiteral("CertificadoCA")).trimmed(),
          portaOu(implantacao, "MicrosoftPortaRetorno", PortaRetornoMicrosoftPadrao)};
}
