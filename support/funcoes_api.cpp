#include "support/funcoes_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTcpSocket>

#include "support/excecoes.h"

namespace {

constexpr int kEsperaConexaoMs = 30;

QMutex gTravaDominio;
QString gDominio;

}  // namespace

QString TZEVFuncoesAPI::GetEnvVar(const QString& varname) {
  return qEnvironmentVariable(varname.toLocal8Bit().constData());
}

QString TZEVFuncoesAPI::GetUserDomain() {
  const QMutexLocker trava(&gTravaDominio);
  if (gDominio.isEmpty()) gDominio = GetEnvVar(QStringLiteral("USERDOMAIN")).toUpper();
  return gDominio;
}

bool TZEVFuncoesAPI::IsPortActive(const QString& AHost, const QString& APort) {
  const quint16 porta = APort.toUShort();
  if (porta == 0) return false;
  QTcpSocket soquete;
  soquete.connectToHost(AHost, porta);
  const bool conectou = soquete.waitForConnected(kEsperaConexaoMs);
  soquete.abort();
  return conectou;
}

void TZEVFuncoesAPI::saveResourceToFile(const QString& ResourceId,
                                        const QString& NomeArquivoDestino,
                                        [[maybe_unused]] const QString& ResourceType) {
  // A resource folder opens as an empty file, so only a resource file counts.
  const QString caminho = QStringLiteral(":/recursos/") + ResourceId;
  QFile recurso(caminho);
  if (!QFileInfo(caminho).isFile() || !recurso.open(QIODevice::ReadOnly)) return;
  const QByteArray dados = recurso.readAll();
  QSaveFile destino(NomeArquivoDestino);
  if (!destino.open(QIODevice::WriteOnly) || destino.write(dados) != dados.size() ||
      !destino.commit())
    throw TZEVException(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2")
            .arg(QDir::toNativeSeparators(NomeArquivoDestino), destino.errorString()));
}

qint64 TamanhoArquivoLocal(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                        .arg(caminho, arquivo.errorString()));
  return arquivo.size();
}
