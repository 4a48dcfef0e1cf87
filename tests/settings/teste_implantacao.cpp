/*
 * Checks how TImplantacao reads a deployment file. With no file yet, valor gives an empty string.
 * Once the file exists, valor and exigir find section and key in any letter case. exigir throws
 * EUserException whose message names "[FTP] key" when the key is empty or absent.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/implantacao.h"
#include "support/excecoes.h"

namespace {

TEST(Implantacao, ValorAusenteEVazioEExigirNomeiaAChaveSemValor) {
  QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("FTPTamaskel.deploy"));
  // The temporary folder is still empty here, so this reads a file that does not exist and must
  // give an empty value rather than fail.
  EXPECT_EQ(TImplantacao(caminho).valor(QStringLiteral("FTP"), QStringLiteral("Host")), QString());

  QFile arquivo(caminho);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write("[FTP]\r\nHost=ftp.fabricante.exemplo\r\nSenha=\r\n");
  arquivo.close();
  const TImplantacao implantacao(caminho);
  EXPECT_EQ(implantacao.valor(QStringLiteral("ftp"), QStringLiteral("HOST")),
            QStringLiteral("ftp.fabricante.exemplo"));
  EXPECT_EQ(implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Host")),
            QStringLiteral("ftp.fabricante.exemplo"));
  // Senha is present with an empty value and Usuario is missing altogether; exigir must refuse
  // both and name each in the message.
  for (const QString chave : {"Senha", "Usuario"}) {
    try {
      implantacao.exigir(QStringLiteral("FTP"), chave);
      ADD_FAILURE() << "exigir aceitou " << chave.toStdString();
    } catch (const EUserException& e) {
      EXPECT_TRUE(e.mensagem().contains(QStringLiteral("[FTP] ") + chave))
          << e.mensagem().toStdString();
    }
  }
}

}  // namespace
