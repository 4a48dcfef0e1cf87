#include "controller/envio_automatico.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include "controller/falhas.h"
#include "support/agendador.h"

void SalvarEnvioAutomatico(const TEnvioAutomatico& envio, const QString& programa,
                           IAgendador& agendador) {
  conferirEnvioAutomatico(envio);
  const TArquivoConfiguracao configuracao;
  if (envio.ativo)
    agendador.agendar(envio.horario, programa);
  else if (configuracao.lerEnvioAutomatico().ativo)
    agendador.remover();
  configuracao.gravarEnvioAutomatico(envio);
}

QString ArquivoMaisNovo(const TEnvioAutomatico& envio) {
  if (!envio.ativo)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("O envio automático está desligado."));
  const QFileInfoList arquivos =
      QDir(envio.pasta).entryInfoList({envio.padrao}, QDir::Files, QDir::Time);
  if (arquivos.isEmpty())
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("Nenhum arquivo %1 em %2.").arg(envio.padrao, envio.pasta));
  return arquivos.first().absoluteFilePath();
}

TUltimoEnvio RegistrarUltimoEnvio(const QString& arquivo, const QString& resultado,
                                  const QString& destino) {
  const QFileInfo info(arquivo);
  TUltimoEnvio envio{QDateTime::currentDateTime(), info.fileName(), info.size(), resultado,
                     destino};
  TArquivoConfiguracao().gravarUltimoEnvio(envio);
  return envio;
}

bool EnviadoSemMudanca(const QString& arquivo) {
  const QFileInfo info(arquivo);
  const TUltimoEnvio ultimo = TArquivoConfiguracao().lerUltimoEnvio();
  return ultimo.resultado == ResultadoConferido && ultimo.arquivo == info.fileName() &&
         ultimo.tamanho == info.size() && ultimo.momento.isValid() &&
         ultimo.momento >= info.lastModified();
}

QString TextoUltimoEnvio(const TUltimoEnvio& envio) {
  if (!envio.momento.isValid()) return QStringLiteral("Último envio: nenhum");
  const QLocale local;
  QStringList partes{local.toString(envio.momento.toLocalTime(), QLocale::ShortFormat)};
  if (!envio.arquivo.isEmpty())
    partes << envio.arquivo
           << local.formattedDataSize(envio.tamanho, 1, QLocale::DataSizeTraditionalFormat);
  partes << (envio.destino.isEmpty()
                 ? envio.resultado
                 : QStringLiteral("%1 em %2").arg(envio.resultado, envio.destino));
  return QStringLiteral("Último envio: ") + partes.join(QStringLiteral(", "));
}
