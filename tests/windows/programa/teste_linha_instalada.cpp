// The installed program's command line, as a nightly task or a technician runs it: instalacao.sh
// copies this program beside the installed FTPTamaskel.exe and runs it there under Wine. The
// deployment file names the suite's pyftpdlib server with explicit TLS and its CA, as a maker's
// would. The system beside the program has its own 32-bit Firebird client, which this 64-bit
// program cannot load: the client stays unknown and uploads go under a name of their own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "comum/arquivos_teste.h"
#include "comum/ftp_teste.h"
#include "comum/saida_processo.h"
#include "tests/app/instalacao_teste.h"

namespace {

const QString PastaCorrompida = QStringLiteral("/cidades/_corrompida");

class LinhaInstalada : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFile::exists(programa())) << "rode ao lado do programa instalado";
    ASSERT_TRUE(local.isValid());
    // The installed deployment file comes back as it was, whatever the test does.
    ASSERT_TRUE(QFile::copy(implantacao(), local.filePath(QStringLiteral("original.deploy"))));
    GravarFTPFabricante(implantacao(), QStringLiteral("localhost:%1").arg(ftp.portaExplicito),
                        QString(), ftp.usuario, ftp.senhaUsuario, ftp.certificadoCA);
    QDir(ftp.home + QStringLiteral("/cidades")).removeRecursively();
  }

  void TearDown() override {
    QFile::remove(implantacao());
    QFile::copy(local.filePath(QStringLiteral("original.deploy")), implantacao());
  }

  static QString programa() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/FTPTamaskel.exe");
  }
  static QString implantacao() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/FTPTamaskel.deploy");
  }

  TSaida rodar(const QStringList& argumentos) const {
    QProcess p;
    p.setWorkingDirectory(local.path());
    p.setProgram(programa());
    p.setArguments(argumentos);
    const TSaida saida = RodarAteOFim(p);
    // In UTF-8, as the program writes it, for the suite's log.
    const QString relato = QStringLiteral("FTPTamaskel %1 -> %2\n%3%4")
                               .arg(argumentos.join(u' '))
                               .arg(saida.codigo)
                               .arg(saida.saida, saida.erro);
    std::fputs(relato.toUtf8().constData(), stdout);
    return saida;
  }

  const TServidoresFTPTeste ftp;
  QTemporaryDir local;
};

// enviar, baixar and listar, each as its own run of the installed program.
TEST_F(LinhaInstalada, EnviaBaixaELista) {
  const QString backup = local.filePath(QStringLiteral("qmrt_backup.fbk"));
  GravarArquivo(backup, DadosAleatorios(2 * 1024 * 1024 + 5, 21));

  const TSaida envio = rodar({QStringLiteral("enviar"), backup});
  ASSERT_EQ(envio.codigo, 0) << envio.erro.toStdString();
  const QRegularExpressionMatch nome =
      QRegularExpression(QStringLiteral("enviado como (\\S+_qmrt_backup\\.fbk)"))
          .match(envio.saida);
  ASSERT_TRUE(nome.hasMatch()) << envio.saida.toStdString();
  const QString noServidor = ftp.home + PastaCorrompida + u'/' + nome.captured(1);
  EXPECT_EQ(LerArquivo(noServidor), LerArquivo(backup));

  const QString destino = local.filePath(QStringLiteral("de_volta.fbk"));
  const TSaida baixa = rodar({QStringLiteral("baixar"), nome.captured(1), destino});
  EXPECT_EQ(baixa.codigo, 0) << baixa.erro.toStdString();
  EXPECT_EQ(LerArquivo(destino), LerArquivo(backup));

  // Without the client, its folder cannot be listed: the code says the system is missing.
  const TSaida lista = rodar({QStringLiteral("listar")});
  EXPECT_EQ(lista.codigo, 3);
  EXPECT_TRUE(lista.erro.contains(QStringLiteral("A base do cliente não pôde ser lida")))
      << lista.erro.toStdString();

  // A file the checks refuse goes nowhere, and the code says so.
  const QString semCodigo = local.filePath(QStringLiteral("backup.fbk"));
  QFile::copy(backup, semCodigo);
  const TSaida recusado = rodar({QStringLiteral("enviar"), semCodigo});
  EXPECT_EQ(recusado.codigo, 2);
  EXPECT_EQ(QDir(ftp.home + PastaCorrompida).entryList(QDir::Files).size(), 1);
}

}  // namespace
