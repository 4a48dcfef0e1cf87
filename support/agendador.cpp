/*
 * Picks this platform's scheduler and runs the command-line tools that every scheduler drives.
 * CriarAgendador probes for systemd by running systemctl through ExecutarFerramenta.
 * ExecutarFerramenta starts the tool directly, feeds it stdin, and waits a bounded time for it to
 * start and to end. ExigirFerramenta adds the exit-code check and puts stderr, then stdout, into
 * the message.
 */
#include "support/agendador.h"

#include <QProcess>
#include <QStandardPaths>

#include "support/excecoes.h"

namespace {

// systemctl, crontab and schtasks answer at once; a bound keeps a stuck one from holding the
// caller.
constexpr int EsperaFerramentaMs = 30000;

// Used only in messages: the tool and its arguments joined with blanks and left unquoted, e.g.
// "systemctl --user daemon-reload".
QString comando(const QString& nome, const QStringList& argumentos) {
  return (QStringList{nome} + argumentos).join(u' ');
}

}  // namespace

std::unique_ptr<IAgendador> CriarAgendador() {
#ifdef Q_OS_WIN
  return std::make_unique<TAgendadorWindows>();
#else
  // findExecutable is checked first because ExecutarFerramenta raises when the tool is missing; a
  // non-zero exit from show-environment also falls through to crontab.
  const bool systemd =
      !QStandardPaths::findExecutable(QStringLiteral("systemctl")).isEmpty() &&
      ExecutarFerramenta(QStringLiteral("systemctl"),
                         {QStringLiteral("--user"), QStringLiteral("show-environment")})
              .codigo == 0;
  if (systemd) return std::make_unique<TAgendadorSystemd>(TAgendadorSystemd::pastaUnidades());
  return std::make_unique<TAgendadorCrontab>();
#endif
}

TRespostaFerramenta ExecutarFerramenta(const QString& nome, const QStringList& argumentos,
                                       const QByteArray& entrada) {
  const QString programa = QStandardPaths::findExecutable(nome);
  if (programa.isEmpty())
    throw EUserException(QStringLiteral("Programa %1 não encontrado neste sistema.").arg(nome));
  QProcess processo;
  processo.start(programa, argumentos);
  if (!processo.waitForStarted(EsperaFerramentaMs))
    throw EUserException(QStringLiteral("Não foi possível executar %1: %2")
                             .arg(comando(nome, argumentos), processo.errorString()));
  // Closing the write channel ends the tool's input, so a tool that reads stdin, such as crontab
  // -, stops waiting; an empty entrada only closes it.
  processo.write(entrada);
  processo.closeWriteChannel();
  // On timeout the process is killed and reaped before raising, so no child outlives the QProcess.
  if (!processo.waitForFinished(EsperaFerramentaMs)) {
    processo.kill();
    processo.waitForFinished();
    throw EUserException(QStringLiteral("%1 não terminou a tempo.").arg(comando(nome, argumentos)));
  }
  // A crash counts as a failure here, since exitCode means nothing then.
  if (processo.exitStatus() != QProcess::NormalExit)
    throw EUserException(
        QStringLiteral("%1 terminou de forma anormal.").arg(comando(nome, argumentos)));
  return {processo.exitCode(), processo.readAllStandardOutput(), processo.readAllStandardError()};
}

QByteArray ExigirFerramenta(const QString& nome, const QStringList& argumentos,
                            const QByteArray& entrada) {
  TRespostaFerramenta resposta = ExecutarFerramenta(nome, argumentos, entrada);
  if (resposta.codigo != 0)
    throw EUserException(
        QStringLiteral("%1 falhou (código %2): %3")
            .arg(comando(nome, argumentos))
            .arg(resposta.codigo)
            .arg(QString::fromLocal8Bit(resposta.erro + resposta.saida).trimmed()));
  return std::move(resposta.saida);
}
