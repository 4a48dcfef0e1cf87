#include "identity/cidade.h"

namespace {

const QString ComAcento = QStringLiteral("ãõáéíóúàèìòùäëïöüâêîôûçÃÕÁÉÍÓÚÀÈÌÒÙÄËÏÖÜÂÊÎÔÛÇ");
const QString SemAcento = QStringLiteral("aoaeiouaeiouaeiouaeioucAOAEIOUAEIOUAEIOUAEIOUC");

// Punctuation a folder name may keep. The slash is left out: a city must never add a level to
// the client's path on the server.
const QString PontuacaoAceita = QStringLiteral(",.:*-\u00B4\"()[]{}|_ ");

QChar semAcento(QChar c) {
  const qsizetype posicao = ComAcento.indexOf(c);
  return posicao >= 0 ? SemAcento.at(posicao) : c;
}

bool aceito(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
         u == 0 || PontuacaoAceita.contains(c);
}

}  // namespace

QString TFtpTamaskelUtil::FormataNomeCidade(const QString& nomeCidade) {
  QString resultado;
  resultado.reserve(nomeCidade.size());
  for (QChar c : nomeCidade) {
    c = semAcento(c);
    if (c == u'\'' || c == u'"') continue;
    if (c == u' ') c = u'_';
    if (!aceito(c)) continue;
    resultado.append(c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c);
  }
  return resultado;
}
