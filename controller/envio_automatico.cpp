/*
 * Checks and saves the automatic upload settings, adding or removing the scheduled task, and picks
 * the newest matching file for a run. Before a nightly upload the file must be non-empty and
 * either compressed or a Firebird backup. Each run's outcome is recorded, and EnviadoSemMudanca
 * uses that record to skip a file already sent and checked. At start, AvisoEnvioAutomatico reads
 * the record to warn of a failure or of missed runs. A failed run can be mailed to support, and
 * TextoUltimoEnvio describes the last run in one line.
 */
#include "controller/envio_automatico.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "controller/falhas.h"
#include "settings/implantacao.h"
#include "share/enviar_email.h"
#include "support/agendador.h"
#include "support/ambiente.h"
#include "transfer/validacao_arquivo.h"

void SalvarEnvioAutomatico(const TEnvioAutomatico& envio, const QString& programa,
                           IAgendador& agendador, const TArquivoConfiguracao& configuracao) {
  // Validation comes first, so an invalid setting touches neither the scheduler nor the stored
  // configuration.
  conferirEnvioAutomatico(envio);
  // agendar is called on every save while the upload is on, with the current time. remover is
  // called only when the stored setting was on, so turning the upload off twice does not reach the
  // scheduler.
  if (envio.ativo)
    agendador.agendar(envio.horario, programa);
  else if (configuracao.lerEnvioAutomatico().ativo)
    agendador.remover();
  // Stored last: if the scheduler throws, the earlier setting stays recorded.
  configuracao.gravarEnvioAutomatico(envio);
}

QString ArquivoMaisNovo(const TEnvioAutomatico& envio) {
  if (!envio.ativo)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("O envio automático está desligado."));
  // QDir::Time sorts newest first, so the first entry is the most recently modified file; symbolic
  // links are left out.
  const QFileInfoList arquivos =
      QDir(envio.pasta).entryInfoList({envio.padrao}, QDir::Files | QDir::NoSymLinks, QDir::Time);
  if (arquivos.isEmpty())
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("Nenhum arquivo %1 em %2.").arg(envio.padrao, envio.pasta));
  return arquivos.first().absoluteFilePath();
}

TUltimoEnvio RegistrarUltimoEnvio(const TArquivoConfiguracao& configuracao, const QString& arquivo,
                                  const QString& resultado, const QString& destino,
                                  int tentativas) {
  const QFileInfo info(arquivo);
  const QDateTime agora = QDateTime::currentDateTime();
  // The same moment fills both time fields of the record.
  TUltimoEnvio envio{agora, info.fileName(), info.size(), resultado, destino, agora, tentativas};
  configuracao.gravarUltimoEnvio(envio);
  return envio;
}

void ConferirBackupNoturno(const QString& arquivo) {
  const QString nome = QFileInfo(arquivo).fileName();
  // An empty file is refused before the type check, whatever its extension.
  if (QFileInfo(arquivo).size() == 0)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("O backup %1 está vazio: não foi enviado, e a cópia no "
                                       "destino ficou como estava.")
                            .arg(nome));
  if (!ArquivoCompactado(arquivo) && !BackupFirebird(arquivo))
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("%1 não é um backup do Firebird (gbak): não foi enviado, e "
                                       "a cópia no destino ficou como estava.")
                            .arg(nome));
}

// Name and size must match the record, and the record must be no older than the file's last
// change. For example, a file changed at 22:00 and recorded at 22:05 counts as sent; a change at
// 23:00 makes it count as new.
bool EnviadoSemMudanca(const QString& arquivo, const TUltimoEnvio& ultimo) {
  const QFileInfo info(arquivo);
  return ultimo.resultado == ResultadoConferido && ultimo.arquivo == info.fileName() &&
         ultimo.tamanho == info.size() && ultimo.momento.isValid() &&
         ultimo.momento >= info.lastModified();
}

namespace {

// Runs missed for this long while the upload is on are worth a word at start.
constexpr int DiasSemExecucao = 2;

}  // namespace

QString AvisoEnvioAutomatico(const TEnvioAutomatico& envio, const TUltimoEnvio& ultimo,
                             const QDateTime& agora) {
  // No warning while the upload is off, or before any run was recorded.
  if (!envio.ativo || !ultimo.momento.isValid()) return {};
  const QString quando = QLocale().toString(ultimo.momento.toLocalTime(), QLocale::ShortFormat);
  if (ultimo.resultado != ResultadoConferido)
    return QStringLiteral("O envio automático de %1 falhou: %2").arg(quando, ultimo.resultado);
  // The run's own time counts when one was recorded, otherwise the upload's. With two days as the
  // limit (172800 s), a last run 49 hours ago (176400 s) warns and one 47 hours ago does not.
  const QDateTime ultimaVez = ultimo.execucao.isValid() ? ultimo.execucao : ultimo.momento;
  if (ultimaVez.secsTo(agora) > qint64{DiasSemExecucao} * 24 * 3600)
    return QStringLiteral(
               "O envio automático está ligado, mas não roda desde %1. Verifique se "
               "o computador fica ligado no horário e se o agendamento existe (salve "
               "a página Envio automático de novo).")
        .arg(QLocale().toString(ultimaVez.toLocalTime(), QLocale::ShortFormat));
  return {};
}

QStringList LinhasAvisoSuporte(const TUltimoEnvio& envio, const TEnvioAutomatico& configuracao) {
  return {QStringLiteral("O envio automático do FTPTamaskel falhou."),
          QString(),
          QStringLiteral("Computador: %1").arg(LerValorAmbiente(TValorAmbiente::Computador)),
          QStringLiteral("Usuário: %1").arg(LerValorAmbiente(TValorAmbiente::Usuario)),
          QStringLiteral("Quando: %1").arg(envio.momento.toString(Qt::ISODate)),
          QStringLiteral("Arquivo: %1 (%2 bytes)").arg(envio.arquivo).arg(envio.tamanho),
          QStringLiteral("Destino: %1").arg(configuracao.destino),
          QStringLiteral("Tentativas: %1").arg(envio.tentativas),
          QStringLiteral("Motivo: %1").arg(envio.resultado)};
}

void AvisarSuporte(const TUltimoEnvio& envio, const TEnvioAutomatico& configuracao,
                   const TImplantacao& implantacao) {
  // All three mail values come from the SMTP section: the FTP address both sends and logs in, and
  // the general address receives.
  const QString remetente = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("EmailFTP"));
  TZevEnviarEmail email(implantacao);
  email.SetPara(implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("EmailGeral")));
  email.SetAssunto(QStringLiteral("Envio automático falhou em %1")
                       .arg(LerValorAmbiente(TValorAmbiente::Computador)));
  email.SetEmail(remetente);
  email.SetUsuarioSMTP(remetente);
  email.SetPassword(implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("SenhaEmailFTP")));
  email.GetCorpo() = LinhasAvisoSuporte(envio, configuracao);
  // A refused send becomes a user error that carries the mail library's own message.
  if (!email.Enviar())
    throw EUserException(QStringLiteral("O suporte não pôde ser avisado por e-mail: %1")
                             .arg(email.GetRetornoErro()));
}

QString TextoUltimoEnvio(const TUltimoEnvio& envio) {
  if (!envio.momento.isValid()) return QStringLiteral("Último envio: nenhum");
  const QLocale local;
  QStringList partes{local.toString(envio.momento.toLocalTime(), QLocale::ShortFormat)};
  // File name and size appear only when a file name was recorded.
  if (!envio.arquivo.isEmpty())
    partes << envio.arquivo
           << local.formattedDataSize(envio.tamanho, 1, QLocale::DataSizeTraditionalFormat);
  partes << (envio.destino.isEmpty()
                 ? envio.resultado
                 : QStringLiteral("%1 em %2").arg(envio.resultado, envio.destino));
  // The attempt count is shown only when there was more than one.
  if (envio.tentativas > 1) partes << QStringLiteral("%1 tentativas").arg(envio.tentativas);
  return QStringLiteral("Último envio: ") + partes.join(QStringLiteral(", "));
}
