#include <QLabel>
#include <QProgressBar>
#include <stdexcept>

#include "tests/app/janela_teste.h"

namespace {

using Progresso = JanelaTeste;
using Transferencia = TfPrincipal::TTransferenciaEmCurso;

const char* const ControlesDeTransferencia[] = {"btnViewFiles",        "btnUpload", "btnRefresh",
                                                "btnDownloadSelected", "btnDelete", "ListView1"};

TEST_F(Progresso, DownloadMoveABarraPorPercentuaisTruncados) {
  auto* barra = controle<QProgressBar>("pgbr");
  {
    Transferencia transferencia(*janela, QString(), 3145728);
    for (const char* nome : ControlesDeTransferencia)
      EXPECT_FALSE(controle(nome)->isEnabled()) << nome;
    EXPECT_TRUE(controle("pnlAguarde")->isVisible());
    janela->IdFTP1WorkBegin(TWorkMode::wmRead, 3145728);
    EXPECT_EQ(controle<QLabel>("lbVerbose")->text(),
              QStringLiteral("Aguarde, baixando arquivo..."));

    const std::pair<qint64, int> passos[] = {
        {1048576, 33}, {2097152, 66}, {3145727, 99}, {3145728, 100}};
    for (const auto& [contagem, posicao] : passos) {
      janela->IdFTP1Work(TWorkMode::wmRead, contagem);
      EXPECT_EQ(barra->value(), posicao) << contagem;
    }
    janela->IdFTP1WorkEnd(TWorkMode::wmRead);
  }
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Concluído"));
  EXPECT_TRUE(controle("pnlAguarde")->isVisible());
  EXPECT_EQ(barra->value(), 100);
  for (const char* nome : {"btnViewFiles", "btnUpload", "btnRefresh", "ListView1"})
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
  // No row selected: download and delete stay disabled.
  EXPECT_FALSE(controle("btnDownloadSelected")->isEnabled());
  EXPECT_FALSE(controle("btnDelete")->isEnabled());
}

TEST_F(Progresso, UploadMostraTextoDeEnvioEContagemAlemDoTotalEnche) {
  Transferencia transferencia(*janela, QString(), 1000);
  janela->IdFTP1WorkBegin(TWorkMode::wmWrite, 500);
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("Aguarde, enviando arquivo..."));
  janela->IdFTP1Work(TWorkMode::wmWrite, 250);
  EXPECT_EQ(controle<QProgressBar>("pgbr")->value(), 50);
  janela->IdFTP1Work(TWorkMode::wmWrite, 1000);
  EXPECT_EQ(controle<QProgressBar>("pgbr")->value(), 100);
}

TEST_F(Progresso, TotalZeroNaoQuebra) {
  Transferencia transferencia(*janela, QString(), 0);
  janela->IdFTP1Work(TWorkMode::wmRead, 0);
  EXPECT_EQ(controle<QProgressBar>("pgbr")->value(), 0);
  janela->IdFTP1Work(TWorkMode::wmRead, 10);
  EXPECT_EQ(controle<QProgressBar>("pgbr")->value(), 100);
}

TEST_F(Progresso, MensagemVaziaMantemORotulo) {
  auto* rotulo = controle<QLabel>("lbVerbose");
  { Transferencia transferencia(*janela, QStringLiteral("Enviando backup"), 10); }
  {
    Transferencia transferencia(*janela, QString(), 10);
    EXPECT_EQ(rotulo->text(), QStringLiteral("Concluído"));
  }
  {
    Transferencia transferencia(*janela, QStringLiteral("..."), 10);
    EXPECT_EQ(rotulo->text(), QStringLiteral("..."));
  }
}

TEST_F(Progresso, FalhaAntesDosDadosDesbloqueiaOsControles) {
  preencherLista({QStringLiteral("QMRT.fbk")});
  lista()->selectRow(0);

  janela->Guardar([&] {
    Transferencia transferencia(*janela, QString(), 100);
    throw std::runtime_error("550 Permission denied.");
  });
  for (const char* nome : ControlesDeTransferencia)
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
  EXPECT_EQ(linhasLog().last(), QStringLiteral("550 Permission denied."));
}

TEST_F(Progresso, StatusDoClienteVaiParaOLog) {
  janela->IdFTP1Status(0, QStringLiteral("220 Servidor pronto"));
  janela->IdFTP1Status(0, QStringLiteral("230 Login successful."));
  const QStringList log = linhasLog();
  ASSERT_GE(log.size(), 2);
  EXPECT_EQ(log.mid(log.size() - 2), QStringList({QStringLiteral("220 Servidor pronto"),
                                                  QStringLiteral("230 Login successful.")}));
}

}  // namespace
