// Windows loads Qt's Firebird driver only with the Firebird client, fbclient.dll, which the
// program loads first from its folder, Firebird's default instance or the system's path. The Wine
// suite runs the first test in the test program's own folder, which has none, and the second in a
// copy of it beside a stand-in client that fails every attach with a message of its own. The
// installation's tests run the third beside the installed program, with the clients they put in
// place, and check the line it prints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

#include "identity/dados_cliente.h"
#include "identity/logins.h"
#include "identity/variantes.h"
#include "support/excecoes.h"

namespace {

bool clienteAoLado() {
  return QFileInfo::exists(QCoreApplication::applicationDirPath() +
                           QStringLiteral("/fbclient.dll"));
}

// What the identity step reports for an installed system whose database it cannot read.
QString erroDaIdentidade() {
  QTemporaryDir pasta;
  TTamaskelConexaoQMRTExercicio sistema(2024U);
  sistema.SetCaminhoFDB(pasta.path() + QLatin1Char('/'));
  try {
    LerDadosCliente(sistema, TLoginsBanco());
  } catch (const Exception& e) {
    return e.mensagem();
  }
  return QStringLiteral("(leu os dados do cliente)");
}

}  // namespace

TEST(ClienteFirebirdWindows, SemOClienteAIdentidadeDizQueEleFalta) {
  ASSERT_FALSE(clienteAoLado()) << "esta pasta não pode ter fbclient.dll";
  EXPECT_EQ(erroDaIdentidade(),
            QStringLiteral("Cliente do Firebird (fbclient.dll) não encontrado"));
}

TEST(ClienteFirebirdWindows, ComOClienteAFalhaEhADoBanco) {
  ASSERT_TRUE(clienteAoLado()) << "esta pasta precisa do fbclient.dll substituto";
  EXPECT_TRUE(
      erroDaIdentidade().startsWith(QStringLiteral("substituto do fbclient: banco não aberto")))
      << erroDaIdentidade().toStdString();
}

TEST(ClienteFirebirdWindows, LinhaDoStatus) {
  const QString erro = erroDaIdentidade();
  std::printf("status: %s\n", qUtf8Printable(erro));
  EXPECT_FALSE(erro.isEmpty());
}
