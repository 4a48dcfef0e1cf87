#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Stand-ins of systemctl, crontab and schtasks in a folder put first on the PATH while the object
// lives: the scheduler layer runs them instead of the system's, so no test touches the real
// user's jobs. Each notes every call's arguments; crontab keeps its table in a file of the
// folder; schtasks keeps the XML it is given for each task name, and as Windows' does, fails to
// query or delete a task that is not there.
class TFerramentasAgendamento {
 public:
  // `systemdResponde`: whether `systemctl --user show-environment` succeeds, as it does where the
  // user's service manager runs.
  explicit TFerramentasAgendamento(bool systemdResponde);
  ~TFerramentasAgendamento();
  TFerramentasAgendamento(const TFerramentasAgendamento&) = delete;
  TFerramentasAgendamento& operator=(const TFerramentasAgendamento&) = delete;

  // The crontab's lines; empty when the user has none.
  QStringList tabela() const;
  void gravarTabela(const QStringList& linhas) const;
  // The arguments of each call of the tool, in order.
  QList<QStringList> chamadas(const QString& ferramenta) const;
  // The XML of the task `nome`; empty when there is no such task.
  QByteArray xmlTarefa(const QString& nome) const;
  // A folder of the stand-ins' own, for the test's files.
  QString caminho(const QString& nome) const { return FPasta.filePath(nome); }

 private:
  void gravarFerramenta(const QString& nome, const QByteArray& corpo) const;
  QTemporaryDir FPasta;
  QByteArray FPathAntigo;
};

// What cron runs of a crontab line: the command after the five time fields, with cron's own
// reading of "%" (an escaped one stays, the first bare one ends the command), run by /bin/sh.
QString ComandoDaLinhaCron(const QString& linha);
