#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>

#include "comum/arquivos_teste.h"
#include "comum/diario_teste.h"
#include "comum/instalacao_teste.h"
#include "settings/arquivo_ini.h"
#include "settings/configuracao.h"
#include "support/excecoes.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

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

// An older installation kept the settings beside the program: the first use takes them into the
// user's folder, once, owner-only; later saves go there and the old file stays as it was. A user
// who deletes the settings later starts afresh.
TEST(ArquivoConfiguracao, ArquivoAoLadoDoProgramaETomadoUmaVez) {
  const TInstalacaoTeste instalacao;
  const QString antigo = instalacao.beiraDoPrograma(QStringLiteral("FTPTamaskel.tmk"));
  const QString doUsuario =
      QDir(instalacao.instalacao().pastaConfiguracao()).filePath(QStringLiteral("FTPTamaskel.tmk"));
  GravarArquivo(antigo, "[FTP]\nURL=ftp.antigo\nPORTA=2121\n");

  EXPECT_EQ(instalacao.arquivoConfiguracao(), doUsuario);
  EXPECT_EQ(instalacao.configuracao().lerFTP().porta, 2121);
#ifndef Q_OS_WIN
  // Wine reports every file open to all: there the owner-only list is checked by the platform
  // layer's tests.
  EXPECT_FALSE(QFile::permissions(doUsuario) & (QFile::ReadGroup | QFile::ReadOther));
#endif
  TDadosFTP dados = instalacao.configuracao().lerFTP();
  dados.url = QStringLiteral("ftp.novo");
  instalacao.configuracao().gravarFTP(dados);
  EXPECT_EQ(instalacao.configuracao().lerFTP().url, QStringLiteral("ftp.novo"));
  EXPECT_EQ(TArquivoConfiguracao(antigo).lerFTP().url, QStringLiteral("ftp.antigo"));

  ASSERT_TRUE(QFile::remove(doUsuario));
  EXPECT_EQ(instalacao.configuracao().lerFTP().url, QString());
  EXPECT_FALSE(QFile::exists(doUsuario));
}

// An old file that cannot be read (here a folder in its place) is left out with a line in the
// log: the settings start empty instead of failing at every start.
TEST(ArquivoConfiguracao, ArquivoAntigoIlegivelFicaDeFora) {
  const TInstalacaoTeste instalacao;
  const TDiarioTeste diario;
  const QString antigo = instalacao.beiraDoPrograma(QStringLiteral("FTPTamaskel.tmk"));
  ASSERT_TRUE(QDir().mkdir(antigo));
  for (int inicio = 0; inicio < 2; ++inicio) {
    EXPECT_NO_THROW(EXPECT_EQ(instalacao.configuracao().lerFTP().url, QString()));
    EXPECT_EQ(diario.linhas().filter(antigo).size(), 1) << diario.texto().toStdString();
  }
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

namespace {

TEST(ArquivoConfiguracao, EnvioAutomaticoPadraoIdaEVoltaERegistroNumaLinha) {
  QTemporaryDir pasta;
  const TArquivoConfiguracao arquivo(pasta.filePath(QStringLiteral("FTPTamaskel.tmk")));
  const TEnvioAutomatico padrao = arquivo.lerEnvioAutomatico();
  EXPECT_FALSE(padrao.ativo);
  EXPECT_EQ(padrao.padrao, QStringLiteral("*.fbk"));
  EXPECT_EQ(padrao.horario, QTime(23, 0));
  EXPECT_EQ(padrao.destino, QStringLiteral("tamaskel"));
  EXPECT_FALSE(arquivo.lerUltimoEnvio().momento.isValid());

  arquivo.gravarEnvioAutomatico({true, QStringLiteral("C:\\Backups Noturnos"),
                                 QStringLiteral("qmrt_*.fbk"), QTime(1, 30),
                                 QStringLiteral("cloud")});
  const TEnvioAutomatico lido = arquivo.lerEnvioAutomatico();
  EXPECT_TRUE(lido.ativo);
  EXPECT_EQ(lido.pasta, QStringLiteral("C:\\Backups Noturnos"));
  EXPECT_EQ(lido.padrao, QStringLiteral("qmrt_*.fbk"));
  EXPECT_EQ(lido.horario, QTime(1, 30));
  EXPECT_EQ(lido.destino, QStringLiteral("cloud"));

  // An error's text may span lines; the file keeps it on one, so nothing of it becomes a key.
  const QDateTime momento(QDate(2026, 12, 12), QTime(23, 0, 5));
  arquivo.gravarUltimoEnvio({momento, QStringLiteral("qmrt_backup.fbk"), 851'900'000,
                             QStringLiteral("Falha no envio:\r\nSENHA=x"),
                             QStringLiteral("ftp.exemplo.com.br"), momento});
  const TUltimoEnvio registro = arquivo.lerUltimoEnvio();
  EXPECT_EQ(registro.momento, momento);
  EXPECT_EQ(registro.execucao, momento);
  const QDateTime depois = momento.addDays(1);
  arquivo.gravarUltimaExecucao(depois);
  EXPECT_EQ(arquivo.lerUltimoEnvio().execucao, depois);
  EXPECT_EQ(arquivo.lerUltimoEnvio().momento, momento);
  EXPECT_EQ(registro.destino, QStringLiteral("ftp.exemplo.com.br"));
  EXPECT_EQ(registro.arquivo, QStringLiteral("qmrt_backup.fbk"));
  EXPECT_EQ(registro.tamanho, 851'900'000);
  EXPECT_EQ(registro.resultado, QStringLiteral("Falha no envio: SENHA=x"));
  EXPECT_TRUE(TArquivoIni(pasta.filePath(QStringLiteral("FTPTamaskel.tmk")))
                  .lerTexto(QStringLiteral("ENVIOAUTOMATICO"), QStringLiteral("SENHA"))
                  .isEmpty());
}

#ifdef Q_OS_UNIX
mode_t modo(const QString& caminho) {
  struct stat estado {};
  return stat(QFile::encodeName(caminho).constData(), &estado) == 0 ? estado.st_mode & 07777 : 0;
}

// They hold passwords, tokens and the log: made now under a lax umask, or left readable by all by
// an earlier version, they end the user's alone.
TEST(PastasUsuario, SoDoDono) {
  const TInstalacaoTeste teste;
  const TInstalacao& instalacao = teste.instalacao();
  const mode_t anterior = umask(022);
  for (QString (TInstalacao::*pasta)() const :
       {&TInstalacao::pastaConfiguracao, &TInstalacao::pastaDados}) {
    const QString caminho = (instalacao.*pasta)();
    EXPECT_EQ(modo(caminho), 0700U) << caminho.toStdString();
    EXPECT_EQ(chmod(QFile::encodeName(caminho).constData(), 0755), 0);
    (instalacao.*pasta)();
    EXPECT_EQ(modo(caminho), 0700U) << caminho.toStdString();
  }
  umask(anterior);
}

// A user's: the user's folders where the system keeps each user's.
TEST(PastasUsuario, AsDoSistema) {
  const TInstalacao instalacao = TInstalacao::doUsuario(
      QStringLiteral("/opt/programa"), QStringLiteral("/opt/programa/FTPTamaskel"));
  EXPECT_EQ(instalacao.pastaPrograma(), QStringLiteral("/opt/programa"));
  EXPECT_TRUE(instalacao.pastaConfiguracao().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
  EXPECT_TRUE(instalacao.pastaDados().startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
}
#endif

}  // namespace
