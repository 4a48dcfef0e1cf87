#include "support/agendador.h"
#include "support/excecoes.h"

namespace {

// The end of this program's line, which finds it again.
const QString Marca = QStringLiteral(" # ftptamaskel-envio-automatico");

// The path for the shell cron hands the line to: in single quotes, and with the percent sign,
// which cron reads as a line break, escaped.
QString palavraCron(const QString& texto) {
  if (texto.contains(u'\n') || texto.contains(u'\r'))
    throw EUserException(
        QStringLiteral("Caminho do programa impróprio para o cron: %1").arg(texto));
  QString escapado = texto;
  escapado.replace(u'\'', QStringLiteral("'\\''")).replace(u'%', QStringLiteral("\\%"));
  return u'\'' + escapado + u'\'';
}

}  // namespace

void TAgendadorCrontab::agendar(QTime horario, const QString& programa) {
  QStringList linhas = semEsta(tabela());
  linhas << QStringLiteral("%1 %2 * * * %3 %4%5")
                .arg(horario.minute())
                .arg(horario.hour())
                .arg(palavraCron(programa), ArgumentoEnvioAutomatico, Marca);
  gravar(linhas);
}

// A table without the line is left untouched.
void TAgendadorCrontab::remover() {
  const QStringList linhas = tabela();
  const QStringList outras = semEsta(linhas);
  if (outras.size() != linhas.size()) gravar(outras);
}

QStringList TAgendadorCrontab::tabela() {
  const TRespostaFerramenta resposta =
      ExecutarFerramenta(QStringLiteral("crontab"), {QStringLiteral("-l")});
  // A user without a table: cron says so in English whatever the language.
  if (resposta.codigo != 0 && !resposta.erro.startsWith("no crontab for"))
    throw EUserException(QStringLiteral("crontab -l falhou: %1")
                             .arg(QString::fromLocal8Bit(resposta.erro).trimmed()));
  QStringList linhas = QString::fromLocal8Bit(resposta.saida).split(u'\n');
  if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
  return linhas;
}

QStringList TAgendadorCrontab::semEsta(QStringList linhas) {
  linhas.removeIf([](const QString& linha) { return linha.endsWith(Marca); });
  return linhas;
}

void TAgendadorCrontab::gravar(const QStringList& linhas) {
  const QString tabela = linhas.isEmpty() ? QString() : linhas.join(u'\n') + u'\n';
  ExigirFerramenta(QStringLiteral("crontab"), {QStringLiteral("-")}, tabela.toLocal8Bit());
}
