/*
 * Implements the environment, network and resource operations of TZEVFuncoesAPI. Most getters keep
 * a file-scope TValorGuardado per value and fill it through a reader lambda under that object's
 * mutex. The reader runs again on every call until it returns something non-empty, so a value that
 * is not yet available is retried rather than cached as empty. Platform queries run inside
 * NaPlataforma. Failures to write a resource are raised as TZEVException, and failures to open a
 * file for its size are raised as Exception.
 */
#include "support/funcoes_api.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSaveFile>
#include <QTcpSocket>

#include "support/ambiente.h"
#include "support/chamada_plataforma.h"
#include "support/excecoes.h"
#include "support/plataforma/sistema.h"
#include "support/zev_versao.h"

namespace {

constexpr int EsperaConexaoMs = 30;
constexpr std::chrono::seconds EsperaSondaTcp{5};

// A value read again on every call for as long as it is empty, and kept once it is not.
class TValorGuardado {
 public:
  // The reader runs while the lock is held, so concurrent callers wait instead of reading at the
  // same time. A reader must not call back into the same object, because QMutex is not recursive.
  template <typename Leitura>
  QString obter(Leitura ler) {
    const QMutexLocker trava(&FTrava);
    if (FValor.isEmpty()) FValor = ler();
    return FValor;
  }

 private:
  QMutex FTrava;
  QString FValor;
};

TValorGuardado gDominio;
TValorGuardado gEnderecoIp;
TValorGuardado gProgramFiles;
TValorGuardado gUsuario;
TValorGuardado gTemporario;
TValorGuardado gDesktop;
TValorGuardado gComputador;
TValorGuardado gDadosLocais;

// Shared by the getters whose value comes from LerValorAmbiente: each one passes its own cache and
// its own source.
QString guardado(TValorGuardado& valor, TValorAmbiente fonte) {
  return valor.obter([fonte] { return LerValorAmbiente(fonte); });
}

}  // namespace

QString TZEVFuncoesAPI::GetEnvVar(const QString& varname) {
  // toLocal8Bit encodes the name the way the process environment expects; an unset variable gives
  // an empty string.
  return qEnvironmentVariable(varname.toLocal8Bit().constData());
}

QString TZEVFuncoesAPI::GetUserDomain() {
  return gDominio.obter([] { return GetEnvVar(QStringLiteral("USERDOMAIN")).toUpper(); });
}

bool TZEVFuncoesAPI::IsPortActive(const QString& AHost, const QString& APort) {
  // toUShort yields 0 for text that is not a number or exceeds 65535, so those inputs are rejected
  // before any connection is tried, just like port 0 itself.
  const quint16 porta = APort.toUShort();
  if (porta == 0) return false;
  QTcpSocket soquete;
  soquete.connectToHost(AHost, porta);
  const bool conectou = soquete.waitForConnected(EsperaConexaoMs);
  // abort drops the connection, or the attempt still pending, at once, without waiting for a
  // graceful close.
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
  // QSaveFile writes to a temporary and replaces the destination only on commit, so a short write
  // or a failed commit leaves any old file untouched.
  if (!destino.open(QIODevice::WriteOnly) || destino.write(dados) != dados.size() ||
      !destino.commit())
    throw TZEVException(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2")
            .arg(QDir::toNativeSeparators(NomeArquivoDestino), destino.errorString()));
}

QString TZEVFuncoesAPI::GetIpAdress() {
  return gEnderecoIp.obter([] {
    return QString::fromStdString(NaPlataforma([] { return plataforma::enderecoIpLocal(); }));
  });
}

QString TZEVFuncoesAPI::GetProgFilesPath() {
  // An empty value is not cached, so a later call asks LerValorAmbiente again before raising
  // again.
  QString pasta = guardado(gProgramFiles, TValorAmbiente::ProgramFiles);
  if (pasta.isEmpty())
    throw TZEVException(QStringLiteral("diretório arquivos de programas não encontrado"));
  return pasta;
}

QString TZEVFuncoesAPI::GetUserName() {
  return guardado(gUsuario, TValorAmbiente::Usuario);
}

QString TZEVFuncoesAPI::GetTempPath() {
  return guardado(gTemporario, TValorAmbiente::Temporario);
}

QString TZEVFuncoesAPI::GetDesktopPath() {
  return guardado(gDesktop, TValorAmbiente::Desktop);
}

QString TZEVFuncoesAPI::GetComputerName() {
  return guardado(gComputador, TValorAmbiente::Computador);
}

QString TZEVFuncoesAPI::GetLocalAppDataPath() {
  return guardado(gDadosLocais, TValorAmbiente::LocalAppData);
}

bool TZEVFuncoesAPI::navegadorCompativelSO() {
  // The comparison is done in upper case, so "xp" in any letter case counts.
  return !TZEVVersao::VersaoSODescricao().toUpper().contains(QStringLiteral("XP"));
}

bool TZEVFuncoesAPI::isComputer64Bits() {
  return NaPlataforma([] { return plataforma::computador64Bits(); });
}

bool TZEVFuncoesAPI::isPortTCPOpen(quint16 dwPort, const QByteArray& ipAddressStr) {
  return NaPlataforma([&] {
    return plataforma::portaTcpAberta(ipAddressStr.toStdString(), dwPort, EsperaSondaTcp);
  });
}

qint64 TamanhoArquivoLocal(const QString& caminho) {
  QFile arquivo(caminho);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw Exception(QStringLiteral("Não foi possível abrir o arquivo %1: %2")
                        .arg(caminho, arquivo.errorString()));
  return arquivo.size();
}
