#include <QFile>

#include "support/agendador.h"
#include "support/excecoes.h"

namespace {

// The end of this program's line, which finds it again.
const QByteArray Marca = " # ftptamaskel-envio-automatico";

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

// The path in the bytes the file system knows it by.
void TAgendadorCrontab::agendar(QTime horario, const QString& programa) {
  QList<QByteArray> linhas = semEsta(tabela());
  linhas << QFile::encodeName(QStringLiteral("%1 %2 * * * %3 %4")
                                  .arg(horario.minute())
                                  .arg(horario.hour())
                                  .arg(palavraCron(programa), ArgumentoEnvioAutomatico)) +
                Marca;
  gravar(linhas);
}

// A table without the line is left untouched.
void TAgendadorCrontab::remover() {
  const QList<QByteArray> linhas = tabela();
  const QList<QByteArray> outras = semEsta(linhas);
  if (outras.size() != linhas.size()) gravar(outras);
}

// The user's other lines are bytes in whatever encoding they were written: read and written back
// as such, never through text.
QList<QByteArray> TAgendadorCrontab::tabela() {
  const TRespostaFerramenta resposta =
      ExecutarFerramenta(QStringLiteral("crontab"), {QStringLiteral("-l")});
  // A user without a table: cron says so in English whatever the language.
  if (resposta.codigo != 0 && !resposta.erro.startsWith("no crontab for"))
    throw EUserException(QStringLiteral("crontab -l falhou: %1")
                             .arg(QString::fromLocal8Bit(resposta.erro).trimmed()));
  QList<QByteArray> linhas = resposta.saida.split('\n');
  if (!linhas.isEmpty() && linhas.last().isEmpty()) linhas.removeLast();
  return linhas;
}

QList<QByteArray> TAgendadorCrontab::semEsta(QList<QByteArray> linhas) {
  linhas.removeIf([](const QByteArray& linha) { return linha.endsWith(Marca); });
  return linhas;
}

void TAgendadorCrontab::gravar(const QList<QByteArray>& linhas) {
  const QByteArray tabela = linhas.isEmpty() ? QByteArray() : linhas.join('\n') + '\n';
  ExigirFerramenta(QStringLiteral("crontab"), {QStringLiteral("-")}, tabela);
}
