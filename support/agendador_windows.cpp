#include <QDir>
#include <QStringEncoder>
#include <QTemporaryFile>

#include "support/agendador.h"
#include "support/excecoes.h"
#include "support/plataforma/agendamento.h"

namespace {

const QString NomeTarefa = QStringLiteral("FTPTamaskel envio automatico");

QStringList argumentos(const std::vector<std::string>& lista) {
  QStringList argumentos;
  for (const std::string& argumento : lista) argumentos << QString::fromStdString(argumento);
  return argumentos;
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
          NomeTarefa.toStdString(), QDir::toNativeSeparators(xml.fileName()).toStdString())));
}

// A task the user already deleted is no failure: only one that is still there after a refused
// delete is.
void TAgendadorWindows::remover() {
  const QStringList remover =
      argumentos(plataforma::argumentosRemoverTarefa(NomeTarefa.toStdString()));
  if (ExecutarFerramenta(QStringLiteral("schtasks"), remover).codigo == 0) return;
  if (ExecutarFerramenta(
          QStringLiteral("schtasks"),
          argumentos(plataforma::argumentosConsultarTarefa(NomeTarefa.toStdString())))
          .codigo != 0)
    return;
  ExigirFerramenta(QStringLiteral("schtasks"), remover);
}
