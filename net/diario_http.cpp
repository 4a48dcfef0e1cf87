#include "net/diario_http.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The service's explanation is for a person: this much of it is enough.
constexpr qsizetype TrechoMaximo = 300;
// Read before hiding: the excerpt comes from the start, so nothing past here is kept.
constexpr qsizetype LidoMaximo = 2000;

const QString Oculto = QStringLiteral("***");

QString endereco(const QString& url) {
  const QUrl u(url);
  return u.toString(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery |
                    QUrl::RemoveFragment) +
         SemSegredos(u.path(QUrl::FullyEncoded));
}

QString trecho(const QByteArray& corpo) {
  const QString texto =
      SemSegredos(QString::fromUtf8(corpo.first(std::min(corpo.size(), LidoMaximo))).simplified());
  return texto.size() > TrechoMaximo ? texto.first(TrechoMaximo) + QStringLiteral("...") : texto;
}

}  // namespace

QString SemSegredos(const QString& texto) {
  // A name that says secret, then ":" or "=" (quotes around either side), then its value.
  static const QRegularExpression nomeado(
      QStringLiteral(R"(([\w-]*(?:token|secret|password|passwd|senha|verifier|assertion|chave|)"
                     R"(apikey|api_key)[\w-]*["']?\s*[:=]\s*["']?)[^"'&\s,;}\]]+)"),
      QRegularExpression::CaseInsensitiveOption);
  // A form's or query's code or key; in JSON, "code" is the service's error code.
  static const QRegularExpression formulario(QStringLiteral(R"(\b(code|key)=[^&\s"',;]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression portador(QStringLiteral(R"(\b(Bearer|Basic)\s+[^\s"',;]+)"),
                                           QRegularExpression::CaseInsensitiveOption);
  // Words in lower case joined by "_" make a long name (create_shared_link_with_settings), not a
  // token: tokens mix cases and digits.
  static const QRegularExpression longo(
      QStringLiteral(R"((?![a-z_.-]{32,}(?![\w.~+=-]))[\w.~+=-]{32,})"));
  QString resultado = texto;
  resultado.replace(nomeado, QStringLiteral("\\1") + Oculto);
  resultado.replace(formulario, QStringLiteral("\\1=") + Oculto);
  resultado.replace(portador, QStringLiteral("\\1 ") + Oculto);
  resultado.replace(longo, Oculto);
  return resultado;
}

QString LinhaDiarioHttp(const QByteArray& metodo, const QString& url, long status, qint64 ms,
                        const QByteArray& corpo) {
  QString linha = QStringLiteral("%1 %2 %3 (%4 ms)")
                      .arg(QString::fromLatin1(metodo), endereco(url))
                      .arg(status)
                      .arg(ms);
  if (status >= 400 && !corpo.isEmpty()) linha += QStringLiteral(": ") + trecho(corpo);
  return linha;
}

QString LinhaDiarioHttpSemResposta(const QByteArray& metodo, const QString& url, qint64 ms,
                                   const QString& motivo) {
  return QStringLiteral("%1 %2 sem resposta (%3 ms): %4")
      .arg(QString::fromLatin1(metodo), endereco(url))
      .arg(ms)
      .arg(SemSegredos(motivo));
}
