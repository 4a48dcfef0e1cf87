#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/configuracao.h"
#include "support/excecoes.h"

namespace {

TEST(PortaFTPInformada, ConverteOuRecusaNomeandoOCampo) {
  const std::pair<QString, qint32> validas[] = {
      {"", 21}, {"0", 21}, {"2121", 2121}, {"65535", 65535}};
  for (const auto& [texto, porta] : validas)
    EXPECT_EQ(portaFTPInformada(texto), porta) << texto.toStdString();

  for (const QString texto : {"99999999999", "65536", "21a", " ", "-1"}) {
    try {
      portaFTPInformada(texto);
      ADD_FAILURE() << "aceitou " << texto.toStdString();
    } catch (const EUserWarning& e) {
      EXPECT_TRUE(e.mensagem().contains(QStringLiteral("Porta"))) << e.mensagem().toStdString();
    }
  }
}

TEST(ArquivoConfiguracao, SecoesIdaEVoltaComArquivoSoDoDono) {
  QTemporaryDir pasta;
  const TArquivoConfiguracao arquivo(pasta.filePath(QStringLiteral("FTPTamaskel.tmk")));
  arquivo.gravarFTP({QStringLiteral("ftp.exemplo"), 990, QStringLiteral("usuário"),
                     QStringLiteral("s=enha;"), true, QStringLiteral("/backups"), QString(),
                     QString()});
  arquivo.gravarCloud(
      {TZEVCloudDriveFNC::cOneDrive, QStringLiteral("id"), QStringLiteral("segredo"), 9000});
  arquivo.gravarOutrasOpcoes({QStringLiteral("gbk")});

  const TDadosFTP ftp = arquivo.lerFTP();
  EXPECT_EQ(ftp.url, QStringLiteral("ftp.exemplo"));
  EXPECT_EQ(ftp.porta, 990);
  EXPECT_EQ(ftp.usuario, QStringLiteral("usuário"));
  EXPECT_EQ(ftp.senha, QStringLiteral("s=enha;"));
  EXPECT_TRUE(ftp.modoPassivo);
  EXPECT_EQ(ftp.pasta, QStringLiteral("/backups"));
  const TDadosCloud cloud = arquivo.lerCloud();
  EXPECT_EQ(cloud.tipo, TZEVCloudDriveFNC::cOneDrive);
  EXPECT_EQ(cloud.apiSecret, QStringLiteral("segredo"));
  EXPECT_EQ(cloud.portaCallback, 9000);
  EXPECT_EQ(arquivo.lerOutrasOpcoes().extensao, QStringLiteral("gbk"));

  const auto permissoes = QFile::permissions(pasta.filePath(QStringLiteral("FTPTamaskel.tmk")));
  EXPECT_FALSE(permissoes &
               (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
}

TEST(ArquivoConfiguracao, TipoLidoFicaNoByteBaixo) {
  QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("FTPTamaskel.tmk"));
  QFile arquivo(caminho);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write("[CLOUD]\nTIPO=257\n");
  arquivo.close();
  EXPECT_EQ(TArquivoConfiguracao(caminho).lerCloud().tipo, TZEVCloudDriveFNC::cGoogleDrive);
}

}  // namespace
