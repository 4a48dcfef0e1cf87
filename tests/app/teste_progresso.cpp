// The busy panel and the controls while a job works.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "app/painel_progresso.h"
#include "tests/app/janela_teste.h"

namespace {

using Progresso = JanelaTeste;

// Everything that starts work, which a job locks; "Cancelar" is the one way out.
const char* const ControlesDeTrabalho[] = {
    "btnConectar", "btnViewFiles",   "btnUpload",        "cbCompactar",  "btnEnviarEmail",
    "btnRefresh",  "btnTestarCloud", "btnDownloadFinal", "SpeedButton1", "ListView1"};

QByteArray bytes(qint64 tamanho) {
  QByteArray dados(tamanho, Qt::Uninitialized);
  for (qint64 i = 0; i < tamanho; ++i) dados[i] = static_cast<char>(i * 7);
  return dados;
}

TEST(PainelProgresso, PercentuaisTruncadosTotalZeroERotuloMantido) {
  TPainelProgresso painel;
  auto* barra = painel.findChild<QProgressBar*>(QStringLiteral("pgbr"));
  auto* rotulo = painel.findChild<QLabel*>(QStringLiteral("lbVerbose"));
  painel.iniciar(QStringLiteral("Aguarde, baixando arquivo..."), 3145728);
  for (const auto& [contagem, posicao] :
       {std::pair<qint64, int>{1048576, 33}, {2097152, 66}, {3145727, 99}, {3145728, 100}}) {
    painel.avancar(contagem);
    EXPECT_EQ(barra->value(), posicao) << contagem;
  }
  painel.iniciar(QString(), 500);
  EXPECT_EQ(rotulo->text(), QStringLiteral("Aguarde, baixando arquivo..."));
  painel.avancar(1000);
  EXPECT_EQ(barra->value(), 100);
  painel.iniciar(QString(), 0);
  painel.avancar(0);
  EXPECT_EQ(barra->value(), 0);
  painel.avancar(10);
  EXPECT_EQ(barra->value(), 100);
  painel.concluir(QStringLiteral("Concluído"));
  EXPECT_EQ(rotulo->text(), QStringLiteral("Concluído"));
}

// A download that stops halfway: every control that starts work is locked, the bar has moved,
// "Cancelar" ends it and the window is as before, with nothing where the file would go. The same
// download then ends whole.
TEST_F(Progresso, DownloadTravaOsControlesECancelarDevolveAJanela) {
  auto memoria = usarMemoria();
  const QByteArray dados = bytes(3 * TArmazenamentoMemoria::Bloco + 100);
  memoria->colocar(QStringLiteral("/cidades/_corrompida/qmrt.fbk"), dados);
  memoria->setParada(true);
  QTemporaryDir local;
  const QString destino = local.filePath(QStringLiteral("qmrt.fbk"));
  roteiro->arquivos = {destino, destino};
  // No system beside the program: the client folder is the corrupted-database one, and files
  // are downloaded by name.
  controle<QPushButton>("btnViewFiles")->click();
  esperarOcioso();
  controle<QLineEdit>("edtNomeArquivo")->setText(QStringLiteral("qmrt.fbk"));

  controle<QPushButton>("btnDownloadFinal")->click();
  auto* rotulo = controle<QLabel>("lbVerbose");
  auto* barra = controle<QProgressBar>("pgbr");
  ASSERT_TRUE(esperarAte([&] { return barra->value() > 0; }));
  EXPECT_EQ(rotulo->text(), QStringLiteral("Aguarde, baixando arquivo..."));
  for (const char* nome : ControlesDeTrabalho) EXPECT_FALSE(controle(nome)->isEnabled()) << nome;
  ASSERT_TRUE(controle("btnCancelar")->isEnabled());
  controle<QPushButton>("btnCancelar")->click();
  esperarOcioso();
  EXPECT_EQ(rotulo->text(), QStringLiteral("Transferência cancelada"));
  EXPECT_TRUE(linhasLog().contains(QStringLiteral("Transferência cancelada")));
  EXPECT_FALSE(QFileInfo::exists(destino));
  EXPECT_FALSE(controle("btnCancelar")->isEnabled());
  for (const char* nome :
       {"btnConectar", "btnViewFiles", "btnUpload", "btnRefresh", "ListView1", "btnDownloadFinal"})
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
  EXPECT_TRUE(roteiro->mensagens.empty());

  memoria->setParada(false);
  controle<QPushButton>("btnDownloadFinal")->click();
  esperarOcioso();
  EXPECT_EQ(rotulo->text(), QStringLiteral("Concluído"));
  EXPECT_EQ(controle<QProgressBar>("pgbr")->value(), 100);
  QFile baixado(destino);
  ASSERT_TRUE(baixado.open(QIODevice::ReadOnly));
  EXPECT_TRUE(baixado.readAll() == dados);
}

// A transfer that fails says so in the panel and in a box, and gives the controls back.
TEST_F(Progresso, FalhaDizNoPainelENumaCaixaEDevolveOsControles) {
  auto memoria = usarMemoria();
  memoria->colocar(QStringLiteral("/cidades/_corrompida/qmrt.fbk"),
                   bytes(TArmazenamentoMemoria::Bloco * 2));
  QTemporaryDir local;
  roteiro->arquivos = {local.filePath(QStringLiteral("qmrt.fbk"))};
  controle<QPushButton>("btnViewFiles")->click();
  esperarOcioso();
  controle<QLineEdit>("edtNomeArquivo")->setText(QStringLiteral("qmrt.fbk"));
  memoria->derrubarNaProxima();
  controle<QPushButton>("btnDownloadFinal")->click();
  esperarOcioso();
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Falha na transferência"));
  ASSERT_EQ(roteiro->mensagens.size(), 1u);
  EXPECT_EQ(roteiro->mensagens[0].tipo, TTipoMensagem::Erro);
  EXPECT_EQ(roteiro->mensagens[0].texto, QStringLiteral("A conexão caiu durante a transferência."));
  for (const char* nome : {"btnConectar", "btnRefresh", "ListView1", "btnDownloadFinal"})
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
}

}  // namespace
