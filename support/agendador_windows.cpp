#include <QDir>
#include <QStringEncoder>
#include <QTemporaryFile>

#include "support/agendador.h"
#include "support/excecoes.h"
#include "support/plataforma/agendamento.h"

namespace {

// Versions before this one named the task so, for whoever made it last.
const QString NomeAntigo = QStringLiteral("FTPTamaskel envio automatico");

// The Task Scheduler's names are the machine's: two users of one computer each keep their own.
QString nomeTarefa() {
  const QString usuario = qEnvironmentVariable("USERNAME");
  return usuario.isEmpty() ? NomeAntigo : QStringLiteral("%1 (%2)").arg(NomeAntigo, usuario);
}

QStringList argumentos(const std::vector<std::string>& lista) {
  QStringList argumentos;
  for (const std::string& argumento : lista) argumentos << QString::fromStdString(argumento);
  return argumentos;
}

// An upgrade leaves no second job under the old name. Not ours to insist on: that task may be
// another user's, whose removal is refused.
void removerTarefaAntiga() {
  if (nomeTarefa() != NomeAntigo)
    ExecutarFerramenta(QStringLiteral("schtasks"),
                       argumentos(plataforma::argumentosRemoverTarefa(NomeAntigo.toStdString())));
}

}  // namespace

// The XML goes through a file of its own, removed once schtasks.exe has read it.
void TAgendadorWindows::agendar(QTime horario, const QString& programa) {
  QTemporaryFile xml;
  QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
  const QByteArray conteudo = utf16(QString::fromStdString(
      plataforma::xmlTarefaDiaria(horario.hour(), horario.minute(), programa.toStdString(),
                                  ArgumentoEnvioAutomatico.toStdString())));
  if (!xml.open() || xml.write(conteudo) != conteudo.size() || !xml.flush())
    throw EUserException(
        QStringLiteral("Não foi possível gravar a tarefa agendada: %1").arg(xml.errorString()));
  xml.close();
  ExigirFerramenta(
      QStringLiteral("schtasks"),
      argumentos(plataforma::argumentosCriarTarefa(
          nomeTarefa().toStdString(), QDir::toNativeSeparators(xml.fileName()).toStdString())));
  removerTarefaAntiga();
}

// A task the user already deleted is no failure: only one that is still there after a refused
// delete is.
void TAgendadorWindows::remover() {
  removerTarefaAntiga();
  const std::string nome = nomeTarefa().toStdString();
  const QStringList remover = argumentos(plataforma::argumentosRemoverTarefa(nome));
  if (ExecutarFerramenta(QStringLiteral("schtasks"), remover).codigo == 0) return;
  if (ExecutarFerramenta(QStringLiteral("schtasks"),
                         argumentos(plataforma::argumentosConsultarTarefa(nome)))
          .codigo != 0)
    return;
  ExigirFerramenta(QStringLiteral("schtasks"), remover);
}
