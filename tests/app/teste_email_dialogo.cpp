/*
 * Drives the attachment dialog through its real widgets, found by object name, with a roteiro
 * object that answers the dialog's file picker from a queue and records the message boxes, filters
 * and folders the dialog asks for. SetUp builds a fresh dialog under the Brazilian Portuguese
 * locale, so sizes print with a decimal comma, and TearDown restores the C locale. adicionar
 * queues one path and then clicks the add button, so each click uses one queued answer. Failures
 * the dialog hands to its error callback land in falhas instead of being thrown.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include "app/email_dialogo.h"
#include "comum/dialogos_roteiro.h"
#include "support/excecoes.h"

namespace {

// The picker test expects the file dialog to open in this folder.
const QString PastaAnexos = QStringLiteral("/pasta/do/programa");

class DialogoEmail : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the dialog is built, so its size column is formatted as "10,000 MB" rather than
    // "10.000 MB".
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    novoDialogo();
  }
  void novoDialogo() {
    // A later call replaces the previous dialog, which is destroyed here; every error passed to
    // the callback is kept in order.
    dialogo = std::make_unique<TfEmail>(roteiro, PastaAnexos, [this](std::exception_ptr erro) {
      falhas.push_back(std::move(erro));
    });
    // Shown so that the visibility checks and the tab-order walk see the widgets as visible.
    dialogo->show();
  }
  void TearDown() override { QLocale::setDefault(QLocale::c()); }

  template <typename T = QWidget>
  T* controle(const char* nome) const {
    // findChild searches recursively by objectName; a missing control is reported as a failure
    // naming it, and null is still returned.
    T* achado = dialogo->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(achado, nullptr) << "controle ausente: " << nome;
    return achado;
  }

  // A sparse file of this size.
  QString arquivo(const QString& nome, qint64 tamanho) const {
    QString caminho = pasta.filePath(nome);
    QFile criado(caminho);
    // WriteOnly creates or truncates the file, and resize extends it to tamanho bytes without
    // writing them, so even the 5 GiB case costs no data; the expectation fails if either step
    // fails.
    EXPECT_TRUE(criado.open(QIODevice::WriteOnly) && criado.resize(tamanho));
    return caminho;
  }

  void adicionar(const QString& caminho) {
    roteiro.arquivos.push_back(caminho);
    // The click makes the dialog ask for a file, which takes the path just queued; an empty path
    // yields no row.
    controle<QToolButton>("SpeedButton2")->click();
  }

  QStringList linhas() const {
    QStringList resultado;
    auto* lista = controle<QTableWidget>("lvAnexo");
    // Column 0 holds the full path and column 1 the size text.
    for (int i = 0; i < lista->rowCount(); ++i) resultado << lista->item(i, 0)->text();
    return resultado;
  }

  // dialogo is declared after roteiro and falhas, so it is destroyed before them and its callback
  // can never write into a destroyed vector.
  TDialogosRoteiro roteiro;
  std::vector<std::exception_ptr> falhas;
  std::unique_ptr<TfEmail> dialogo;
  QTemporaryDir pasta;
};

// One MB here is 1024000 bytes, so the limit shows as "10,000 MB" and 1536000 bytes shows as
// 1536000 / 1024000 = "1,500 MB"; the limit itself is accepted, while one byte more and 5 GiB are
// refused.
TEST_F(DialogoEmail, LimiteDeDezMegabytesDe1024000Bytes) {
  adicionar(arquivo(QStringLiteral("limite.pdf"), TfEmail::TamanhoMaximoAnexo));
  adicionar(arquivo(QStringLiteral("acima.pdf"), TfEmail::TamanhoMaximoAnexo + 1));
  adicionar(arquivo(QStringLiteral("enorme.zip"), qint64{5} << 30));
  adicionar(arquivo(QStringLiteral("metade.png"), 1536000));

  auto* lista = controle<QTableWidget>("lvAnexo");
  ASSERT_EQ(lista->rowCount(), 2);
  EXPECT_EQ(lista->item(0, 1)->text(), QStringLiteral("10,000 MB"));
  EXPECT_EQ(lista->item(1, 1)->text(), QStringLiteral("1,500 MB"));
  EXPECT_EQ(dialogo->resposta().anexos,
            QStringList({pasta.filePath(QStringLiteral("limite.pdf")),
                         pasta.filePath(QStringLiteral("metade.png"))}));
  // Each refused file raises exactly one error box, so two refusals give two boxes with the same
  // text.
  ASSERT_EQ(roteiro.mensagens.size(), 2U);
  for (const auto& mensagem : roteiro.mensagens) {
    EXPECT_EQ(mensagem.tipo, TTipoMensagem::Erro);
    EXPECT_EQ(mensagem.titulo, QStringLiteral("Utilitário FTP Tamaskel"));
    EXPECT_EQ(mensagem.texto, QStringLiteral("Arquivo inválido, tamanho ultrapassou 10MB"));
  }
}

TEST_F(DialogoEmail, EscolhaDoArquivoNaPastaDoProgramaComOsNoveTipos) {
  // The picker is still opened once with the filters, even though the empty answer adds nothing.
  adicionar(QString());
  EXPECT_EQ(controle<QTableWidget>("lvAnexo")->rowCount(), 0);
  ASSERT_EQ(roteiro.filtros.size(), 1U);
  // ";;" is the separator Qt file dialogs use between filter entries.
  const QStringList tipos = roteiro.filtros.front().split(QStringLiteral(";;"));
  ASSERT_EQ(tipos.size(), 9);
  EXPECT_EQ(tipos.first(), QStringLiteral("Arquivos PDF (*.pdf)"));
  EXPECT_EQ(tipos[2], QStringLiteral("Arquivos JPEG (*.jpeg)"));
  EXPECT_EQ(roteiro.pastas.front(), PastaAnexos);
}

TEST_F(DialogoEmail, AdicionarERemoverMantemLinhasEListaJuntas) {
  const QString a = arquivo(QStringLiteral("a.pdf"), 10);
  const QString b = arquivo(QStringLiteral("b.pdf"), 20);
  adicionar(a);
  adicionar(b);
  // Duplicates are kept, so a, b, a gives three rows.
  adicionar(a);
  auto* remover = controle<QToolButton>("SpeedButton1");
  auto* lista = controle<QTableWidget>("lvAnexo");
  remover->click();  // nothing selected: nothing removed
  EXPECT_EQ(linhas(), QStringList({a, b, a}));

  // Row 1 holds b, so removing it leaves both copies of a, and the returned list follows the rows.
  lista->selectRow(1);
  remover->click();
  EXPECT_EQ(linhas(), QStringList({a, a}));
  EXPECT_EQ(dialogo->resposta().anexos, linhas());

  for (int i = 0; i < 2; ++i) {
    lista->selectRow(0);
    remover->click();
  }
  EXPECT_TRUE(linhas().isEmpty());
  EXPECT_TRUE(dialogo->resposta().anexos.isEmpty());
}

TEST_F(DialogoEmail, ArquivoQueNaoAbreVaiAoTratadorSemAdicionar) {
  // The path is never created, so opening it fails inside the dialog.
  adicionar(pasta.filePath(QStringLiteral("sumiu.pdf")));
  ASSERT_EQ(falhas.size(), 1U);
  try {
    std::rethrow_exception(falhas.front());
  } catch (const Exception& e) {
    // The exception reaches the callback carrying the file name; no row is added and the dialog
    // stays open.
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("sumiu.pdf")));
  }
  EXPECT_TRUE(linhas().isEmpty());
  EXPECT_TRUE(dialogo->isVisible());
}

TEST_F(DialogoEmail, EnviarAcrescentaUmaQuebraDeLinhaEFechaComOK) {
  const struct {
    QString nota;
    QString corpo;
  } casos[] = {
      {QString(), QStringLiteral("\n")},
      {QStringLiteral("Segue a base."), QStringLiteral("Segue a base.\n")},
      {QStringLiteral("Segue a base.\n"), QStringLiteral("Segue a base.\n\n")},
  };
  for (const auto& caso : casos) {
    novoDialogo();
    controle<QPlainTextEdit>("mmCorpo")->setPlainText(caso.nota);
    controle<QPushButton>("btnEnviar")->click();
    EXPECT_EQ(dialogo->result(), QDialog::Accepted);
    EXPECT_FALSE(dialogo->isVisible());
    EXPECT_EQ(dialogo->resposta().corpo, caso.corpo);
    // edtEmail is never filled, so the recipient stays empty.
    EXPECT_TRUE(dialogo->resposta().para.isEmpty());
  }
}

TEST_F(DialogoEmail, RegistroDeDiagnosticoSoVaiQuandoMarcado) {
  auto* anexar = controle<QCheckBox>("chkAnexarDiario");
  EXPECT_EQ(anexar->text(), QStringLiteral("Anexar registro de diagnóstico"));
  EXPECT_TRUE(anexar->isVisible());
  // The box starts unchecked, so nothing is requested unless the user ticks it.
  EXPECT_FALSE(dialogo->resposta().anexarDiario);
  anexar->click();
  controle<QPushButton>("btnEnviar")->click();
  EXPECT_TRUE(dialogo->resposta().anexarDiario);
  EXPECT_TRUE(dialogo->resposta().anexos.isEmpty());
}

TEST_F(DialogoEmail, CancelarEFecharDaoCancelamento) {
  controle<QPushButton>("btnCancelar")->click();
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
  novoDialogo();
  // Closing the window counts as a rejection even after the result was set to Accepted.
  dialogo->setResult(QDialog::Accepted);
  dialogo->close();
  EXPECT_EQ(dialogo->result(), QDialog::Rejected);
}

TEST_F(DialogoEmail, LayoutEOrdemDoTeclado) {
  EXPECT_EQ(dialogo->windowTitle(), QStringLiteral("Envio de Email"));
  EXPECT_EQ(dialogo->size(), QSize(566, 402));
  EXPECT_EQ(controle<QPushButton>("btnEnviar")->size(), QSize(85, 35));
  EXPECT_EQ(controle<QPushButton>("btnCancelar")->size(), QSize(75, 35));
  EXPECT_EQ(controle<QToolButton>("SpeedButton2")->size(), QSize(23, 23));
  EXPECT_EQ(controle("GroupBox1")->height(), 64);
  EXPECT_EQ(controle("GroupBox3")->height(), 168);
  auto* lista = controle<QTableWidget>("lvAnexo");
  EXPECT_EQ(lista->columnWidth(0), 450);
  EXPECT_EQ(lista->columnWidth(1), 82);

  // The expected Tab order, which is not the order of the widgets on screen.
  const char* ordem[] = {"edtEmail",  "mmCorpo", "btnCancelar",
                         "btnEnviar", "lvAnexo", "chkAnexarDiario"};
  QWidget* atual = controle(ordem[0]);
  for (const char* proximo : ordem) {
    EXPECT_EQ(atual->objectName(), QLatin1String(proximo));
    // Advances to the next real Tab stop, skipping widgets without Tab focus, hidden ones and
    // those that pass focus to a proxy; the check at the top of the next iteration then compares
    // names.
    do {
      atual = atual->nextInFocusChain();
    } while ((atual->focusPolicy() & Qt::TabFocus) == 0 || !atual->isVisible() ||
             atual->focusProxy());
  }
}

}  // namespace
