/*
 * Tests the TZEVFuncoesAPI helpers that behave the same on every system: reading environment
 * variables, keeping the user's domain once known, probing a TCP port with a short wait, and
 * writing an embedded resource out to a file. Each test calls the static helpers directly. The
 * environment tests set and unset their own variables, and the port tests start their own local
 * listeners, so no outside service is needed.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <list>

#include "support/excecoes.h"
#include "support/funcoes_api.h"

namespace {

TEST(FuncoesAPI, GetEnvVarLeOValorEVazioQuandoAusente) {
  // In the environment's own encoding: Windows' ANSI code page there.
  qputenv("TMK_TESTE_VARIAVEL", QStringLiteral("São Paulo").toLocal8Bit());
  EXPECT_EQ(TZEVFuncoesAPI::GetEnvVar(QStringLiteral("TMK_TESTE_VARIAVEL")),
            QStringLiteral("São Paulo"));
  qunsetenv("TMK_TESTE_VARIAVEL");
  // An unset variable gives an empty string, not an error.
  EXPECT_EQ(TZEVFuncoesAPI::GetEnvVar(QStringLiteral("TMK_TESTE_VARIAVEL")), QString());
}

TEST(FuncoesAPI, DominioEmMaiusculasGuardadoQuandoConhecido) {
  // While the variable is unset the result is empty, and that empty result is not kept: the next
  // read sees the new value.
  qunsetenv("USERDOMAIN");
  EXPECT_EQ(TZEVFuncoesAPI::GetUserDomain(), QString());
  qputenv("USERDOMAIN", "prefeitura");
  EXPECT_EQ(TZEVFuncoesAPI::GetUserDomain(), QStringLiteral("PREFEITURA"));
  // Once the domain is known, the first value, upper-cased, stays even after the variable changes.
  qputenv("USERDOMAIN", "outro");
  EXPECT_EQ(TZEVFuncoesAPI::GetUserDomain(), QStringLiteral("PREFEITURA"));
  qunsetenv("USERDOMAIN");
}

// The server closes when it goes out of scope, which leaves a port that nothing listens on.
QString portaFechada() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return QString::number(servidor.serverPort());
}

TEST(FuncoesAPI, PortaAtivaSomenteComQuemAceitaAConexao) {
  QTcpServer servidor;
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
  const QString porta = QString::number(servidor.serverPort());
  EXPECT_TRUE(TZEVFuncoesAPI::IsPortActive(QStringLiteral("127.0.0.1"), porta));
  EXPECT_FALSE(TZEVFuncoesAPI::IsPortActive(QStringLiteral("127.0.0.1"), portaFechada()));
  // Text that is not a number, an empty string, a value above 65535 and a negative value all count
  // as not active, with no exception.
  for (const QString invalida : {"abc", "", "70000", "-1"})
    EXPECT_FALSE(TZEVFuncoesAPI::IsPortActive(QStringLiteral("127.0.0.1"), invalida))
        << invalida.toStdString();
}

// With its accept queue full, a listener lets new handshakes wait for the client's SYN retry,
// which comes long after 30 ms.
TEST(FuncoesAPI, PortaQueNaoCompletaAConexaoEm30msNaoEstaAtiva) {
  QTcpServer servidor;
  // A backlog of 0 fills the accept queue after very few connections. Clients are added until one
  // cannot connect within 200 ms.
  servidor.setListenBacklogSize(0);
  ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
  std::list<QTcpSocket> fila;
  for (bool cabe = true; cabe && fila.size() < 8;) {
    QTcpSocket& cliente = fila.emplace_back();
    cliente.connectToHost(QHostAddress::LocalHost, servidor.serverPort());
    cabe = cliente.waitForConnected(200);
  }
  // Fewer than eight clients means one failed to connect, which shows the queue is full.
  ASSERT_LT(fila.size(), 8u) << "a fila de conexões do servidor não encheu";

  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(TZEVFuncoesAPI::IsPortActive(QStringLiteral("127.0.0.1"),
                                            QString::number(servidor.serverPort())));
  // The answer must come in under 500 ms, so the probe gives up rather than waiting for the retry.
  EXPECT_LT(relogio.elapsed(), 500);
}

TEST(FuncoesAPI, RecursoGravadoComTodosOsBytes) {
  QTemporaryDir pasta;
  const QString destino = pasta.filePath(QStringLiteral("copia.cpp"));
  // The resource is looked up by name, and its bytes must match those of
  // ":/recursos/teste_funcoes_api.cpp".
  TZEVFuncoesAPI::saveResourceToFile(QStringLiteral("teste_funcoes_api.cpp"), destino,
                                     QStringLiteral("RCDATA"));
  QFile recurso(QStringLiteral(":/recursos/teste_funcoes_api.cpp"));
  QFile copia(destino);
  ASSERT_TRUE(recurso.open(QIODevice::ReadOnly));
  ASSERT_TRUE(copia.open(QIODevice::ReadOnly));
  EXPECT_EQ(copia.readAll(), recurso.readAll());
}

TEST(FuncoesAPI, RecursoDesconhecidoNaoGravaNada) {
  QTemporaryDir pasta;
  const QString destino = pasta.filePath(QStringLiteral("nada.bin"));
  // An unknown name and an empty name both write nothing and throw nothing.
  TZEVFuncoesAPI::saveResourceToFile(QStringLiteral("NAO_EXISTE"), destino,
                                     QStringLiteral("RCDATA"));
  TZEVFuncoesAPI::saveResourceToFile(QString(), destino, QStringLiteral("RCDATA"));
  EXPECT_FALSE(QFile::exists(destino));
}

TEST(FuncoesAPI, FalhaAoGravarORecursoNomeiaOArquivo) {
  QTemporaryDir pasta;
  const QString destino = pasta.filePath(QStringLiteral("sem_pasta/copia.cpp"));
  try {
    TZEVFuncoesAPI::saveResourceToFile(QStringLiteral("teste_funcoes_api.cpp"), destino,
                                       QStringLiteral("RCDATA"));
    ADD_FAILURE() << "a gravação impossível não levantou exceção";
  } catch (const TZEVException& e) {
    // The exception's message must name the target file.
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("copia.cpp"))) << e.what();
  }
}

}  // namespace
