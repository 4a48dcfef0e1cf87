// Compressed uploads: the zip made from a file as it is read, its name, and its upload over FTP,
// cut short and resumed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "comum/acompanhamento_teste.h"
#include "comum/arquivos_teste.h"
#include "comum/ftp_teste.h"
#include "comum/zip_teste.h"
#include "transfer/armazenamento_ftp.h"
#include "transfer/cliente_ftp.h"
#include "transfer/compactacao_zip.h"
#include "transfer/validacao_arquivo.h"

namespace {

constexpr qsizetype MiB = qsizetype{1024} * 1024;
// The cutting server drops a session this far into the first transfer of each file.
constexpr qint64 BytesAteAQueda = MiB;

// Half noise, half repeated text, as a backup is: the zip is smaller, but still over a megabyte.
QByteArray backup(qsizetype tamanho, quint32 semente) {
  QByteArray dados = DadosAleatorios(tamanho / 2, semente);
  while (dados.size() < tamanho) dados += "INSERT INTO CIDADES VALUES ('SAO JOAO DALIANCA');\n";
  dados.truncate(tamanho);
  return dados;
}

QByteArray lerTudo(IOrigemEnvio& origem) {
  const std::unique_ptr<QIODevice> dados = origem.dados();
  if (!dados->open(QIODevice::ReadOnly)) throw std::runtime_error("não abriu");
  return dados->readAll();
}

struct TCasoNome {
  const char* nome;
  const char* compactado;
  bool jaCompactado;
};

TEST(NomeCompactado, TrocaAExtensaoSemPerderOCodigoDoProduto) {
  const TCasoNome casos[] = {
      {"qmrt_backup.fbk", "qmrt_backup.zip", false},
      {"/pasta/QMRT2024.FDB", "QMRT2024.zip", false},
      {"qmrt.backup.fbk", "qmrt.backup.zip", false},
      {"qmrt", "qmrt.zip", false},
      {"dados.bkp", "dados.bkp.zip", false},  // the code was the extension
      {"qmrt.ZIP", "qmrt.zip", true},
      {"qmrt.7z", "qmrt.zip", true},
      {"qmrt.rar", "qmrt.zip", true},
      {"qmrt.fbk.gz", "qmrt.fbk.zip", true},
      {"qmrt.tar", "qmrt.zip", false},
  };
  for (const TCasoNome& caso : casos) {
    const QString nome = QString::fromUtf8(caso.nome);
    EXPECT_EQ(NomeCompactado(nome), QString::fromUtf8(caso.compactado)) << caso.nome;
    EXPECT_EQ(ArquivoCompactado(nome), caso.jaCompactado) << caso.nome;
  }
}

class TesteOrigemZip : public ::testing::Test {
 protected:
  QString gravar(const QString& nome, const QByteArray& dados) {
    QString caminho = temporaria.filePath(nome);
    GravarArquivo(caminho, dados);
    return caminho;
  }

  TAcompanhamentoTeste status;
  QTemporaryDir temporaria;
};

// The zip holds the file under its name, passes the program's own archive check, is as long as
// told before it was read, and is the same bytes on every read.
TEST_F(TesteOrigemZip, GuardaOArquivoEEhSempreOMesmo) {
  const QByteArray dados = backup(3 * MiB + 11, 1);
  const QString caminho = gravar(QStringLiteral("qmrt_são.fbk"), dados);
  TOrigemZip origem(caminho, status);

  const qint64 tamanho = origem.tamanho();
  const QByteArray zip = lerTudo(origem);
  EXPECT_EQ(zip.size(), tamanho);
  EXPECT_LT(zip.size(), dados.size());
  EXPECT_TRUE(lerTudo(origem) == zip);
  TOrigemZip outra(caminho, status);
  EXPECT_TRUE(lerTudo(outra) == zip);
  EXPECT_EQ(outra.versao(), origem.versao());

  const QMap<QString, QByteArray> entradas = EntradasZip(zip);
  ASSERT_EQ(entradas.keys(), QStringList({QStringLiteral("qmrt_são.fbk")}));
  EXPECT_TRUE(entradas.first() == dados);
  const QString copia = gravar(QStringLiteral("qmrt_são.zip"), zip);
  EXPECT_EQ(ValidarArquivo(copia, {}), ArquivoValido);
  EXPECT_TRUE(status.contem(QStringLiteral("Compactando qmrt_são.fbk")));
}

// Any position reads the same bytes as the whole read has there: forwards, back within what is
// kept, and back past it, where the zip is made again from the start.
TEST_F(TesteOrigemZip, QualquerPosicaoLeOsMesmosBytes) {
  const QString caminho = gravar(QStringLiteral("qmrt.fbk"), DadosAleatorios(36 * MiB, 2));
  TOrigemZip origem(caminho, status);
  const QByteArray zip = lerTudo(origem);
  const std::unique_ptr<QIODevice> dados = origem.dados();
  ASSERT_TRUE(dados->open(QIODevice::ReadOnly));
  for (const qint64 posicao :
       {qint64{0}, 5 * MiB, 30 * MiB, 29 * MiB, MiB, zip.size() - 10, zip.size()}) {
    ASSERT_TRUE(dados->seek(posicao)) << posicao;
    EXPECT_TRUE(dados->read(2 * MiB) == zip.mid(posicao, 2 * MiB)) << posicao;
  }
}

TEST_F(TesteOrigemZip, CancelarInterrompeACompactacao) {
  TOrigemZip origem(gravar(QStringLiteral("qmrt.fbk"), backup(MiB, 3)), status);
  status.cancelador.cancelar();
  EXPECT_THROW(origem.tamanho(), ECancelado);
}

TEST_F(TesteOrigemZip, ArquivoAusenteDizQualArquivo) {
  TOrigemZip origem(temporaria.filePath(QStringLiteral("qmrt_sumiu.fbk")), status);
  try {
    origem.tamanho();
    ADD_FAILURE() << "compactou";
  } catch (const EArmazenamento& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("qmrt_sumiu.fbk")));
  }
}

// Against the suite's pyftpdlib servers, in a folder of each test's own under their home folder.
class TesteEnvioCompactado : public TesteOrigemZip {
 protected:
  void SetUp() override {
    FPasta = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                 .replace(u'/', u'_');
    QDir pasta(servidores.home + u'/' + FPasta);
    pasta.removeRecursively();
    ASSERT_TRUE(QDir().mkpath(pasta.path()));
  }

  QString remoto(const QString& nome) const {
    return servidores.home + u'/' + FPasta + u'/' + nome;
  }

  TConfiguracaoSessaoFTP sessao(quint16 porta) const {
    TConfiguracaoSessaoFTP configuracao;
    configuracao.host = QStringLiteral("localhost");
    configuracao.porta = porta;
    configuracao.usuario = servidores.usuario;
    configuracao.senha = servidores.senhaUsuario;
    configuracao.certificadoCA = servidores.certificadoCA;
    return configuracao;
  }

  TServidoresFTPTeste servidores;
  QString FPasta;
};

struct TServidorEnvio {
  const char* descricao;
  quint16 TServidoresFTPTeste::*porta;
  const char* conferencia;  // how the status log says the upload was checked
};

void PrintTo(const TServidorEnvio& servidor, std::ostream* saida) {
  *saida << servidor.descricao;
}

class TesteServidorEnvioCompactado : public TesteEnvioCompactado,
                                     public ::testing::WithParamInterface<TServidorEnvio> {};

// Sent, checked, downloaded: the inner file is the one that left, byte for byte.
TEST_P(TesteServidorEnvioCompactado, OZipBaixadoGuardaOArquivo) {
  const QByteArray dados = backup(2 * MiB, 4);
  TOrigemZip origem(gravar(QStringLiteral("qmrt_backup.fbk"), dados), status);
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  armazenamento.conectar(sessao(servidores.*GetParam().porta), QStringLiteral("localhost"));
  armazenamento.abrirPasta(u'/' + FPasta);

  armazenamento.enviar(origem, QStringLiteral("qmrt_backup.zip"));
  EXPECT_TRUE(status.contem(QString::fromUtf8(GetParam().conferencia)));
  const QString baixado = temporaria.filePath(QStringLiteral("qmrt_baixado.zip"));
  armazenamento.baixar(QStringLiteral("qmrt_backup.zip"), baixado);
  EXPECT_TRUE(LerArquivo(baixado) == lerTudo(origem));
  EXPECT_TRUE(EntradasZip(LerArquivo(baixado)).value(QStringLiteral("qmrt_backup.fbk")) == dados);
  EXPECT_EQ(ValidarArquivo(baixado, {}), ArquivoValido);
  EXPECT_EQ(QDir(servidores.home + u'/' + FPasta).entryList(QDir::Files | QDir::Hidden),
            QStringList({"qmrt_backup.zip"}));
}

INSTANTIATE_TEST_SUITE_P(
    Servidores, TesteServidorEnvioCompactado,
    ::testing::Values(TServidorEnvio{"PeloTamanho", &TServidoresFTPTeste::portaSimples,
                                     "foi conferido pelo tamanho"},
                      TServidorEnvio{"PeloHash", &TServidoresFTPTeste::portaHash,
                                     "SHA-256 iguais"}));

qint64 bytesContados(const TServidoresFTPTeste& servidores, const QString& pasta) {
  QFile arquivo(servidores.contagem + u'/' + pasta);
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().toLongLong() : 0;
}

// The session cut a megabyte in; the next attempt makes the zip again, skips what the server
// holds and ends with the bytes an upload without the cut sends.
TEST_F(TesteEnvioCompactado, EnvioCortadoContinuaDeOndeParou) {
  const QString caminho = gravar(QStringLiteral("qmrt_backup.fbk"), DadosAleatorios(3 * MiB, 5));
  TOrigemZip origem(caminho, status);
  const QByteArray zip = lerTudo(origem);
  TClienteFTP cliente;
  cliente.setAcompanhamento(&status);
  cliente.conectar(sessao(servidores.portaQueda));
  cliente.mudarPasta(FPasta);
  EXPECT_THROW(cliente.enviar(origem, QStringLiteral("qmrt_backup.zip")), EFTPErro);
  EXPECT_FALSE(QFile::exists(remoto(QStringLiteral("qmrt_backup.zip"))));

  const qint64 antes = bytesContados(servidores, FPasta);
  TOrigemZip deNovo(caminho, status);
  cliente.conectar(sessao(servidores.portaQueda));
  cliente.mudarPasta(FPasta);
  cliente.enviar(deNovo, QStringLiteral("qmrt_backup.zip"));
  EXPECT_TRUE(LerArquivo(remoto(QStringLiteral("qmrt_backup.zip"))) == zip);
  EXPECT_LT(bytesContados(servidores, FPasta) - antes, zip.size() - BytesAteAQueda / 2);
}

}  // namespace
