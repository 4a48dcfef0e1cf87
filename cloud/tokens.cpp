#include "cloud/tokens.h"

#include "cloud/erro_nuvem.h"
#include "settings/arquivo_ini.h"
#include "support/arquivo_dono.h"

namespace {

const QString Secao = QStringLiteral("TOKENS");
const QString ChaveAcesso = QStringLiteral("TokenAcesso");
const QString ChaveRenovacao = QStringLiteral("TokenRenovacao");
const QString ChaveExpira = QStringLiteral("Expira");
constexpr int FolgaS = 60;

}  // namespace

bool TTokens::expirado() const {
  return expira.isValid() && QDateTime::currentDateTimeUtc().addSecs(FolgaS) >= expira;
}

TTokens TArmazemTokens::ler() const {
  const TArquivoIni ini(FCaminho, TArquivoIni::Acesso::SomenteDono);
  return {ini.lerTexto(Secao, ChaveAcesso), ini.lerTexto(Secao, ChaveRenovacao),
          QDateTime::fromString(ini.lerTexto(Secao, ChaveExpira), Qt::ISODate)};
}

// The three values in one write, so a later read never pairs a new token with an old one. The
// tokens go in quotes, which reading takes off, so outer blanks or quotes in one come back whole.
void TArmazemTokens::gravar(const TTokens& tokens) const {
  const QString expira =
      tokens.expira.isValid() ? tokens.expira.toUTC().toString(Qt::ISODate) : QString();
  const QByteArray dados = QStringLiteral("[%1]\r\n%2=\"%3\"\r\n%4=\"%5\"\r\n%6=%7\r\n")
                               .arg(Secao, ChaveAcesso, tokens.acesso, ChaveRenovacao,
                                    tokens.renovacao, ChaveExpira, expira)
                               .toUtf8();
  const QString motivo = GravarArquivoSeguro(FCaminho, dados, true);
  if (!motivo.isEmpty())
    throw ENuvem(
        QStringLiteral("Não foi possível gravar os tokens em %1: %2").arg(FCaminho, motivo));
}
