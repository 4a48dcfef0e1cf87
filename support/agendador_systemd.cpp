/*
 * Writes a oneshot service and a daily timer unit for the scheduled upload into the user's unit
 * folder, and drives systemctl --user. agendar writes both files, then runs daemon-reload, then
 * enable --now on the timer. remover disables the timer while its file exists, deletes both files
 * and reloads again. Every systemctl call goes through ExigirFerramenta, so a non-zero exit
 * raises.
 */
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "support/agendador.h"
#include "support/arquivo_dono.h"
#include "support/excecoes.h"

namespace {

const QString NomeUnidade = QStringLiteral("ftptamaskel-envio-automatico");
const QString Timer = NomeUnidade + QStringLiteral(".timer");
const QString Descricao = QStringLiteral("FTPTamaskel: envio automático do backup");

// The program as the first word of ExecStart: quoted for its blanks, with the specifier sign
// doubled. systemd refuses a program whose path holds quotes, backslashes or control characters.
QString palavraExecStart(const QString& caminho) {
  // This check runs while the arguments of the service's gravar are built, so a refused path
  // writes no unit file.
  for (const QChar c : caminho)
    if (c == u'"' || c == u'\'' || c == u'\\' || c.category() == QChar::Other_Control)
      throw EUserException(
          QStringLiteral("O systemd não aceita o caminho do programa (aspas, barra invertida ou "
                         "caractere de controle): %1")
              .arg(caminho));
  QString escapado = caminho;
  // Example: /opt/a b/%x becomes "/opt/a b/%%x".
  return u'"' + escapado.replace(u'%', QStringLiteral("%%")) + u'"';
}

void gravar(const QString& caminho, const QString& texto) {
  // false: the unit files get the user's usual mode, not owner-only.
  const QString motivo = GravarArquivoSeguro(caminho, texto.toUtf8(), false);
  if (!motivo.isEmpty())
    throw EUserException(QStringLiteral("Não foi possível gravar %1: %2").arg(caminho, motivo));
}

void systemctl(const QStringList& argumentos) {
  ExigirFerramenta(QStringLiteral("systemctl"), QStringList{QStringLiteral("--user")} + argumentos);
}

}  // namespace

TAgendadorSystemd::TAgendadorSystemd(QString pasta) : FPasta(std::move(pasta)) {}

QString TAgendadorSystemd::pastaUnidades() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/systemd/user");
}

QString TAgendadorSystemd::unidade(const QString& tipo) const {
  // E.g. with tipo "timer": <pasta>/ftptamaskel-envio-automatico.timer.
  return QDir(FPasta).filePath(NomeUnidade + u'.' + tipo);
}

// Persistent: a run the computer was off for happens when the user's session next starts.
void TAgendadorSystemd::agendar(QTime horario, const QString& programa) {
  if (!QDir().mkpath(FPasta))
    throw EUserException(QStringLiteral("Não foi possível criar a pasta %1.").arg(FPasta));
  gravar(unidade(QStringLiteral("service")),
         QStringLiteral("[Unit]\nDescription=%1\n\n[Service]\nType=oneshot\nExecStart=%2 %3\n")
             .arg(Descricao, palavraExecStart(programa), ArgumentoEnvioAutomatico));
  // Seconds are appended to HH:mm, so 07:05 gives OnCalendar=*-*-* 07:05:00.
  gravar(unidade(QStringLiteral("timer")),
         QStringLiteral("[Unit]\nDescription=%1\n\n[Timer]\nOnCalendar=*-*-* %2:00\n"
                        "Persistent=true\n\n[Install]\nWantedBy=timers.target\n")
             .arg(Descricao, horario.toString(QStringLiteral("HH:mm"))));
  // daemon-reload comes before enable, so systemd reads the units just written rather than any it
  // had loaded.
  systemctl({QStringLiteral("daemon-reload")});
  systemctl({QStringLiteral("enable"), QStringLiteral("--now"), Timer});
}

void TAgendadorSystemd::remover() {
  const QString timer = unidade(QStringLiteral("timer"));
  const QString servico = unidade(QStringLiteral("service"));
  // The timer is disabled only while its file is there, so removing a job that was never made runs
  // no disable.
  if (QFile::exists(timer)) systemctl({QStringLiteral("disable"), QStringLiteral("--now"), Timer});
  for (const QString& arquivo : {timer, servico})
    if (QFile::exists(arquivo) && !QFile::remove(arquivo))
      throw EUserException(QStringLiteral("Não foi possível excluir %1.").arg(arquivo));
  // The reload runs even when neither file existed.
  systemctl({QStringLiteral("daemon-reload")});
}
