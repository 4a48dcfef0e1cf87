#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/lista_arquivos.h"
#include "app/principal.h"
#include "comum/dialogos_roteiro.h"
#include "comum/instalacao_teste.h"
#include "settings/configuracao.h"
#include "storage/armazenamento_memoria.h"

// A fresh main window per test, shown offscreen, with scripted prompts, in an installation of the
// test's own with no settings file.
class JanelaTeste : public ::testing::Test {
 protected:
  void SetUp() override { abrirJanela(); }

  void TearDown() override { janela.reset(); }

  // A new window, as the program opens it, over whatever lies beside the program now.
  void abrirJanela() {
    janela.reset();
    auto dialogos = std::make_unique<TDialogosRoteiro>();
    roteiro = dialogos.get();
    janela = std::make_unique<TfPrincipal>(FInstalacao.instalacao(), std::move(dialogos));
    janela->show();
    esperarOcioso();
  }

  // Until the job in flight has ended and the window has shown what it reported; fails the test
  // after `limiteMs`.
  void esperarOcioso(int limiteMs = 30000) const {
    QTest::qWait(1);
    const bool ocioso =
        QTest::qWaitFor([this] { return !janela->controlador().estado().ocupado; }, limiteMs);
    QTest::qWait(1);
    EXPECT_TRUE(ocioso) << "o trabalho não terminou";
  }

  // A click as the user's, and the job it started run to its end.
  void clicar(const char* nome) const {
    controle<QAbstractButton>(nome)->click();
    esperarOcioso();
  }
  void acionar(const char* nome) const {
    controle<QAction>(nome)->trigger();
    esperarOcioso();
  }

  // Lets the window work until the condition holds; false when it did not within `limiteMs`.
  static bool esperarAte(const std::function<bool()>& condicao, int limiteMs = 10000) {
    return QTest::qWaitFor(condicao, limiteMs);
  }

  // Which of the window's own controls are enabled, by name (Qt's inner parts aside).
  QMap<QString, bool> habilitados() const {
    QMap<QString, bool> estados;
    for (QWidget* w : janela->findChildren<QWidget*>())
      if (!w->objectName().isEmpty() && !qobject_cast<QTabBar*>(w->parentWidget()))
        estados.insert(w->objectName(), w->isEnabled());
    for (QAction* a : janela->findChildren<QAction*>())
      if (!a->objectName().isEmpty()) estados.insert(a->objectName(), a->isEnabled());
    return estados;
  }

  // As a clerk would while a job runs: every button that shows and every menu item, "Cancelar"
  // aside, then every button that shows after that, and a file dropped on the window.
  void clicarTudoQueAparece(const QString& arquivoSolto) {
    const auto botoes = [this] {
      for (QAbstractButton* b : janela->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->objectName() != QLatin1String("btnCancelar")) b->click();
    };
    botoes();
    for (QAction* a : janela->findChildren<QAction*>())
      if (!a->objectName().isEmpty()) a->trigger();
    botoes();
    for (QMenu* m : janela->findChildren<QMenu*>()) m->close();
    QMimeData dados;
    dados.setUrls({QUrl::fromLocalFile(arquivoSolto)});
    QDragEnterEvent entrada(QPoint(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(janela.get(), &entrada);
    if (entrada.isAccepted()) {
      QDropEvent soltura(QPointF(10, 10), Qt::CopyAction, &dados, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(janela.get(), &soltura);
    }
    QTest::qWait(1);
  }

  // An in-memory storage in use, as a connect would leave one.
  std::shared_ptr<TArmazenamentoMemoria> usarMemoria() const {
    auto memoria = std::make_shared<TArmazenamentoMemoria>();
    janela->controlador().usarArmazenamento(memoria);
    return memoria;
  }

  // "Enviar Arquivo" sends the file as it is, not in a zip made on the way.

  QString beiraDoExecutavel(const QString& nome) const { return FInstalacao.beiraDoPrograma(nome); }
  QString caminhoConfiguracao() const { return FInstalacao.arquivoConfiguracao(); }
  const TInstalacao& instalacao() const { return FInstalacao.instalacao(); }

  template <typename T = QWidget>
  T* controle(const char* nome) const {
    T* achado = janela->findChild<T*>(QString::fromLatin1(nome));
    EXPECT_NE(achado, nullptr) << "controle ausente: " << nome;
    return achado;
  }

  // The status log's lines, oldest first.
  QStringList linhasLog() const {
    return controle<QPlainTextEdit>("memoLog")->toPlainText().split(QLatin1Char('\n'));
  }

  // The file list as the user sees it.
  QTableView* lista() const { return controle<QTableView>("ListView1"); }
  QString celula(int linha, int coluna) const {
    return lista()->model()->index(linha, coluna).data().toString();
  }
  // The row showing the name, -1 when none does.
  int linhaDe(const QString& nome) const {
    for (int i = 0; i < lista()->model()->rowCount(); ++i)
      if (celula(i, 0) == nome) return i;
    return -1;
  }
  // Rows put straight into the list, as a listing would.
  void preencherLista(const QStringList& nomes) const {
    QList<TItemRemoto> itens;
    for (const QString& nome : nomes) itens.append({nome, false, 0, {}, nome});
    controle<TListaArquivos>("TabSheet1")->preencher(itens);
  }

  TInstalacaoTeste FInstalacao;
  std::unique_ptr<TfPrincipal> janela;
  TDialogosRoteiro* roteiro = nullptr;
};
