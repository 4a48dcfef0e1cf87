/*
 * Wraps the test Firebird server's state file and drives isql-fb to build databases: criarBanco
 * assembles one script, encodes it in Windows-1252, writes it to a temporary file and runs isql-fb
 * on it; prepararImplantacao copies a sample deployment file and stores the SYSDBA password in it.
 */
#include "comum/firebird_teste.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>
#include <stdexcept>

#include "comum/estado_peer.h"
#include "settings/arquivo_ini.h"
#include "support/texto1252.h"

namespace {

constexpr int EsperaIsqlMs = 60000;

[[noreturn]] void falhar(const QString& mensagem) {
  throw std::runtime_error(mensagem.toStdString());
}

QString literal(QString texto) {
  // Quotes an SQL string by doubling inner quotes: O'Brien becomes 'O''Brien'.
  return u'\'' + texto.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// isql-fb cannot grant on tables it does not know by name, so the grants run on the server.
const char* const ConcederLeitura = R"(SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE tabela VARCHAR(63);
BEGIN
  FOR SELECT TRIM(rdb$relation_name) FROM rdb$relations
      WHERE rdb$system_flag = 0 AND rdb$view_blr IS NULL INTO :tabela DO
    EXECUTE STATEMENT 'GRANT SELECT ON "' || tabela || '" TO PUBLIC';
END^
SET TERM ; ^
COMMIT;
)";

}  // namespace

TServidorFirebirdTeste::TServidorFirebirdTeste() {
  const TEstadoPeer estado("firebird", "servidor Firebird de teste não iniciado");
  FPorta = estado.porta("FB_PORTA");
  FSenhaSYSDBA = estado.texto("FB_SENHA_SYSDBA");
  FBackupReal = estado.caminho("FB_BACKUP");
  // The backup path is not checked; only a zero port or an empty password makes the file
  // incomplete.
  if (FPorta == 0 || FSenhaSYSDBA.isEmpty()) estado.incompleto();
}

QString TServidorFirebirdTeste::servidor() const {
  return QStringLiteral("127.0.0.1/%1").arg(FPorta);
}

void TServidorFirebirdTeste::criarBanco(const QString& caminho, const QStringList& comandos) const {
  QString roteiro = QStringLiteral(
                        "SET NAMES WIN1252;\n"
                        "CREATE DATABASE %1 USER 'SYSDBA' PASSWORD %2 "
                        "DEFAULT CHARACTER SET WIN1252;\n")
                        .arg(literal(servidor() + u':' + caminho), literal(FSenhaSYSDBA));
  for (const QString& comando : comandos) roteiro += comando + QStringLiteral(";\n");
  // The grant block runs after COMMIT, over every user table found in rdb$relations, views
  // excluded.
  roteiro += QStringLiteral("COMMIT;\n") + QString::fromLatin1(ConcederLeitura);
  const std::optional<QByteArray> bytes = codificarWindows1252(roteiro);
  // Any character Windows-1252 cannot hold aborts before isql-fb starts.
  if (!bytes) falhar(QStringLiteral("roteiro com caracteres fora do Windows-1252"));

  // From a pipe isql-fb drops the bytes above 0x7F; from a file it keeps them.
  QTemporaryFile arquivo;
  // flush makes the bytes reach the file before isql-fb opens it by name; the file is removed when
  // arquivo goes out of scope.
  if (!arquivo.open() || arquivo.write(*bytes) != bytes->size() || !arquivo.flush())
    falhar(QStringLiteral("não foi possível gravar o roteiro do isql-fb"));
  QProcess isql;
  isql.setProcessChannelMode(QProcess::MergedChannels);
  isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"),
                                         QStringLiteral("-i"), arquivo.fileName()});
  // -bail stops at the first failing statement so the exit code reports it; merged channels put
  // isql-fb's errors into readAll for the message.
  if (!isql.waitForFinished(EsperaIsqlMs) || isql.exitStatus() != QProcess::NormalExit ||
      isql.exitCode() != 0)
    falhar(QStringLiteral("isql-fb não criou %1: %2 %3")
               .arg(caminho, isql.errorString(), QString::fromLocal8Bit(isql.readAll())));
}

void TServidorFirebirdTeste::prepararImplantacao(const QString& pasta) const {
  const QString destino = QDir(pasta).filePath(QStringLiteral("FTPTamaskel.deploy"));
  // QFile::copy does not overwrite, so an earlier copy is removed first.
  QFile::remove(destino);
  if (!QFile::copy(QStringLiteral(TMK_IMPLANTACAO_EXEMPLO), destino))
    falhar(QStringLiteral("não foi possível copiar o arquivo de implantação para %1").arg(destino));
  QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner);
  TArquivoIni(destino).gravarTexto(QStringLiteral("BANCO"), QStringLiteral("SenhaSYSDBA"),
                                   FSenhaSYSDBA);
}
