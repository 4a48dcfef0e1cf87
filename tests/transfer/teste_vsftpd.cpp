// The storage against a server that is not ours: Debian's vsftpd, which lists only with LIST,
// renames over an existing file, and refuses writes to a read-only login.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <utility>

#include "comum/acompanhamento_teste.h"
#include "comum/arquivos_teste.h"
#include "comum/vsftpd_teste.h"
#include "comum/zip_teste.h"
#include "transfer/armazenamento_ftp.h"
#include "transfer/compactacao_zip.h"

namespace {

constexpr qsizetype MiB = qsizetype{1024} * 1024;
constexpr qsizetype Tamanho = 3 * MiB + 7;
// Big enough that a cancel lands well before the end.
constexpr qsizetype Grande = 64 * MiB;

// Each test makes its own folder under the home folder through the server, so the server's user
// owns it; the test reads and writes the files there directly as well.
class TesteVsftpd : public ::testing::Test {
 protected:
  void SetUp() override {
    FPasta = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    QDir(local({})).removeRecursively();
  }

  QString local(const QString& nome) const {
    return vsftpd.home + u'/' + FPasta + (nome.isEmpty() ? QString() : u'/' + nome);
  }

  TConfiguracaoSessaoFTP sessao(const QString& usuario, const QString& senha, TModoTLS tls) const {
    TConfiguracaoSessaoFTP configuracao;
    configuracao.host = QStringLiteral("localhost");
    configuracao.porta = vsftpd.porta;
    configuracao.usuario = usuario;
    configuracao.senha = senha;
    configuracao.tls = tls;
    configuracao.certificadoCA = vsftpd.certificadoCA;
    return configuracao;
  }

  void entrar(TArmazenamentoFTP& armazenamento, TModoTLS tls) const {
    armazenamento.conectar(sessao(vsftpd.usuario, vsftpd.senhaUsuario, tls),
                           QStringLiteral("localhost"));
    armazenamento.abrirPasta(u'/' + FPasta);
  }

  TVsftpd vsftpd;
  TAcompanhamentoTeste status;
  QTemporaryDir temporaria;
  QString FPasta;
};

QStringList nomes(const QList<TItemRemoto>& itens) {
  QStringList lista;
  for (const TItemRemoto& item : itens) lista << item.nome;
  lista.sort();
  return lista;
}

// Upload over an old file, listing, size, download, delete, all on a protected session.
TEST_F(TesteVsftpd, CicloDeUmArquivo) {
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  entrar(armazenamento, TModoTLS::Explicito);
  EXPECT_TRUE(armazenamento.criptografado());
  const QByteArray dados = DadosAleatorios(Tamanho, 1);
  const QString origem = temporaria.filePath(QStringLiteral("origem.fbk"));
  const QString destino = temporaria.filePath(QStringLiteral("destino.fbk"));
  GravarArquivo(origem, dados);
  GravarArquivo(local(QStringLiteral("base.fbk")), "antigo");

  armazenamento.enviar(origem, QStringLiteral("base.fbk"));
  EXPECT_TRUE(LerArquivo(local(QStringLiteral("base.fbk"))) == dados);
  const QList<TItemRemoto> itens = armazenamento.listar();
  ASSERT_EQ(nomes(itens), QStringList({"base.fbk"}));
  EXPECT_EQ(itens[0].tamanho, Tamanho);
  EXPECT_EQ(armazenamento.tamanho(QStringLiteral("base.fbk")), Tamanho);

  armazenamento.baixar(QStringLiteral("base.fbk"), destino);
  EXPECT_TRUE(LerArquivo(destino) == dados);
  armazenamento.excluir(QStringLiteral("base.fbk"));
  EXPECT_TRUE(armazenamento.listar().isEmpty());
  EXPECT_EQ(QDir(local({})).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// Uploads that replace a file keep the replaced ones as older copies, newest first, as many as
// set; the oldest goes (vsftpd answers a missing copy's DELE and RNFR with 550).
TEST_F(TesteVsftpd, CopiasAnterioresDoArquivoSubstituido) {
  TArmazenamentoFTP armazenamento;
  entrar(armazenamento, TModoTLS::Explicito);
  armazenamento.setGeracoes(2);
  QList<QByteArray> versoes;
  for (int versao = 0; versao < 4; ++versao) {
    versoes << DadosAleatorios(1000 + versao, 10 + versao);
    const QString origem = temporaria.filePath(QStringLiteral("v%1.fbk").arg(versao));
    GravarArquivo(origem, versoes.last());
    armazenamento.enviar(origem, QStringLiteral("base.fbk"));
  }
  EXPECT_TRUE(LerArquivo(local(QStringLiteral("base.fbk"))) == versoes[3]);
  EXPECT_TRUE(LerArquivo(local(QStringLiteral("base.anterior-1.fbk"))) == versoes[2]);
  EXPECT_TRUE(LerArquivo(local(QStringLiteral("base.anterior-2.fbk"))) == versoes[1]);
  EXPECT_EQ(nomes(armazenamento.listar()),
            QStringList({"base.anterior-1.fbk", "base.anterior-2.fbk", "base.fbk"}));
}

// A transfer cancelled midway is finished by the next attempt from where it stopped (APPE for
// the upload's temporary, REST for the download's partial file), moving only what was missing.
TEST_F(TesteVsftpd, TentativaSeguinteContinuaACancelada) {
  const QByteArray dados = DadosAleatorios(Grande, 7);
  const QString origem = temporaria.filePath(QStringLiteral("origem.fbk"));
  const QString destino = temporaria.filePath(QStringLiteral("baixado.fbk"));
  GravarArquivo(origem, dados);
  TArmazenamentoFTP armazenamento;
  for (const bool envio : {true, false}) {
    TAcompanhamentoTeste cancelada;
    cancelada.cancelarApos(MiB);
    armazenamento.setAcompanhamento(&cancelada);
    entrar(armazenamento, TModoTLS::Explicito);
    const auto transferir = [&] {
      if (envio)
        armazenamento.enviar(origem, QStringLiteral("base.fbk"));
      else
        armazenamento.baixar(QStringLiteral("base.fbk"), destino);
    };
    const char* tipo = envio ? "UPLOAD" : "DOWNLOAD";
    const qsizetype antes = vsftpd.transferencias(tipo).size();
    EXPECT_THROW(transferir(), ECancelado);
    // The next attempt comes once the server has closed the cancelled transfer: one that starts
    // while the server still writes the old one ends in the size check's error instead.
    vsftpd.esperarTransferencias(tipo, antes + 1);
    TAcompanhamentoTeste seguinte;
    armazenamento.setAcompanhamento(&seguinte);
    entrar(armazenamento, TModoTLS::Explicito);
    transferir();
    armazenamento.setAcompanhamento(nullptr);
    const qint64 movidos = vsftpd.bytesDaUltima(tipo);
    EXPECT_GT(movidos, 0);
    EXPECT_LE(movidos, Grande - MiB);
  }
  EXPECT_TRUE(LerArquivo(local(QStringLiteral("base.fbk"))) == dados);
  EXPECT_TRUE(LerArquivo(destino) == dados);
  EXPECT_EQ(QDir(local({})).entryList(QDir::Files | QDir::Hidden), QStringList({"base.fbk"}));
  EXPECT_EQ(QDir(temporaria.path()).entryList(QDir::Files),
            QStringList({"baixado.fbk", "origem.fbk"}));
}

// A compressed upload cancelled midway: the next attempt makes the zip again, appends only what
// the server lacks and ends with the bytes an upload without the cancel sends.
TEST_F(TesteVsftpd, EnvioCompactadoCanceladoContinua) {
  const QByteArray dados = DadosAleatorios(16 * MiB, 8);
  const QString origem = temporaria.filePath(QStringLiteral("qmrt_backup.fbk"));
  GravarArquivo(origem, dados);
  TArmazenamentoFTP armazenamento;
  TAcompanhamentoTeste cancelada;
  cancelada.cancelarApos(2 * MiB);
  armazenamento.setAcompanhamento(&cancelada);
  entrar(armazenamento, TModoTLS::Explicito);
  const qsizetype antes = vsftpd.transferencias("UPLOAD").size();
  TOrigemZip interrompida(origem, cancelada);
  EXPECT_THROW(armazenamento.enviar(interrompida, QStringLiteral("qmrt_backup.zip")), ECancelado);
  vsftpd.esperarTransferencias("UPLOAD", antes + 1);

  TAcompanhamentoTeste seguinte;
  armazenamento.setAcompanhamento(&seguinte);
  entrar(armazenamento, TModoTLS::Explicito);
  TOrigemZip inteira(origem, seguinte);
  armazenamento.enviar(inteira, QStringLiteral("qmrt_backup.zip"));
  armazenamento.setAcompanhamento(nullptr);
  EXPECT_LE(vsftpd.bytesDaUltima("UPLOAD"), inteira.tamanho() - 2 * MiB);

  const std::unique_ptr<QIODevice> zip = inteira.dados();
  ASSERT_TRUE(zip->open(QIODevice::ReadOnly));
  const QByteArray enviado = LerArquivo(local(QStringLiteral("qmrt_backup.zip")));
  EXPECT_TRUE(enviado == zip->readAll());
  EXPECT_TRUE(EntradasZip(enviado).value(QStringLiteral("qmrt_backup.fbk")) == dados);
  EXPECT_EQ(QDir(local({})).entryList(QDir::Files | QDir::Hidden),
            QStringList({"qmrt_backup.zip"}));
}

// A read-only login is told so, and the server's folder keeps nothing of the attempt.
TEST_F(TesteVsftpd, LeitorNaoEnvia) {
  {
    TArmazenamentoFTP dono;
    entrar(dono, TModoTLS::Opcional);
  }
  TArmazenamentoFTP armazenamento;
  armazenamento.setAcompanhamento(&status);
  armazenamento.conectar(sessao(vsftpd.leitor, vsftpd.senhaLeitor, TModoTLS::Explicito),
                         QStringLiteral("localhost"));
  armazenamento.abrirPasta(u'/' + FPasta);
  const QString origem = temporaria.filePath(QStringLiteral("origem.fbk"));
  GravarArquivo(origem, DadosAleatorios(MiB, 3));
  try {
    armazenamento.enviar(origem, QStringLiteral("base.fbk"));
    FAIL() << "o leitor enviou";
  } catch (const EFTPErro& erro) {
    EXPECT_TRUE(erro.mensagem().contains(QStringLiteral("Permission denied"))) << erro.what();
  }
  EXPECT_EQ(QDir(local({})).entryList(QDir::Files | QDir::Hidden), QStringList());
}

}  // namespace
