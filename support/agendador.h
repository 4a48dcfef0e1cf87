#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <memory>

// The word the scheduled job gives the program: the run reads everything else from the user's
// settings when it starts, so the job carries no text of the user's but the program's path.
inline const QString ArgumentoEnvioAutomatico = QStringLiteral("enviar-automatico");

// The system's job that runs the program's scheduled upload once a day, for the current user.
// Failures raise EUserException saying what the system answered.
class IAgendador {
 public:
  virtual ~IAgendador() = default;
  // Creates the job, or changes the one there: `programa enviar-automatico` every day at
  // `horario`.
  virtual void agendar(QTime horario, const QString& programa) = 0;
  // Removes the job.
  virtual void remover() = 0;
};

// This system's: Windows' Task Scheduler; elsewhere a systemd user timer when the user's service
// manager answers, otherwise the user's crontab. The tools are found on the PATH.
std::unique_ptr<IAgendador> CriarAgendador();

// A service and a timer unit in `pasta` (the user's systemd/user folder), enabled through
// `systemctl --user`.
class TAgendadorSystemd : public IAgendador {
 public:
  explicit TAgendadorSystemd(QString pasta);
  // The user's own: $XDG_CONFIG_HOME/systemd/user.
  static QString pastaUnidades();
  void agendar(QTime horario, const QString& programa) override;
  void remover() override;

 private:
  QString unidade(const QString& tipo) const;
  QString FPasta;
};

// One line of the user's crontab, known by the tag at its end; the user's other lines stay as they
// are.
class TAgendadorCrontab : public IAgendador {
 public:
  void agendar(QTime horario, const QString& programa) override;
  void remover() override;

 private:
  static QList<QByteArray> tabela();
  // The lines but this program's.
  static QList<QByteArray> semEsta(QList<QByteArray> linhas);
  static void gravar(const QList<QByteArray>& linhas);
};

// A task of the current user's in Windows' Task Scheduler, through schtasks.exe and the task's XML.
class TAgendadorWindows : public IAgendador {
 public:
  void agendar(QTime horario, const QString& programa) override;
  void remover() override;
};

// What a tool run through ExecutarFerramenta answered.
struct TRespostaFerramenta {
  int codigo = -1;
  QByteArray saida;
  QByteArray erro;
};

// Runs the tool `nome` (found on the PATH) with an argument list, never through a shell, feeding it
// `entrada`, and waits for its end (bounded). Raises EUserException when it cannot be run or does
// not end; its exit code is the caller's to judge.
TRespostaFerramenta ExecutarFerramenta(const QString& nome, const QStringList& argumentos,
                                       const QByteArray& entrada = {});
// The same, raising EUserException with what the tool said unless it succeeded.
QByteArray ExigirFerramenta(const QString& nome, const QStringList& argumentos,
                            const QByteArray& entrada = {});
