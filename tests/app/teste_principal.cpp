/*
 * Checks the main window built by the JanelaTeste fixture: each test takes widgets from janela
 * through controle by object name, drives them with clicks, menu actions or raw mouse events, and
 * compares the outcome with fixed captions, sizes and states. Messages the window raises are read
 * back from roteiro->mensagens as type, title and text, and logged failures through linhasLog.
 * Tests needing data first call usarMemoria or preencherLista, and esperarOcioso lets pending work
 * finish before anything is checked.
 */
#include <QAccessible>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <stdexcept>

#include "support/excecoes.h"
#include "tests/app/janela_teste.h"

namespace {

using Principal = JanelaTeste;

// Before any connection the page control sits on the neutral page tsNenhum with its tab bar
// hidden, only connect, settings and refresh are usable, and the log pane below Splitter1 starts
// collapsed at height 0.
TEST_F(Principal, CriacaoMostraVersaoPaginaNeutraEControlesIniciais) {
  EXPECT_EQ(janela->windowTitle(),
            QStringLiteral("Utilitário FTP Tamaskel " TMK_VERSAO_PROJETO "/R"));
  EXPECT_EQ(janela->size(), QSize(712, 436));
  auto* paginas = controle<QTabWidget>("PageControl1");
  EXPECT_FALSE(paginas->tabBar()->isVisible());
  EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("tsNenhum"));
  for (const char* nome : {"btnConectar", "btnConfiguracoes", "btnRefresh"})
    EXPECT_TRUE(controle(nome)->isEnabled()) << nome;
  for (const char* nome : {"btnViewFiles", "btnUpload", "cbCompactar", "btnEnviarEmail",
                           "btnDownloadSelected", "btnDelete"})
    EXPECT_FALSE(controle(nome)->isEnabled()) << nome;
  EXPECT_FALSE(controle<QAbstractButton>("cbCompactar")->isChecked());
  EXPECT_FALSE(controle("pnlAguarde")->isVisible());
  EXPECT_EQ(controle<QLabel>("lbVerbose")->text(), QStringLiteral("..."));
  EXPECT_EQ(controle<QLabel>("pnlCliente")->text(), QStringLiteral(" Selecione uma opção"));
  EXPECT_EQ(controle<QSplitter>("Splitter1")->sizes().value(1), 0);
}

// Without a drive's key in the settings the connection is not made, and the box says why.
TEST_F(Principal, CloudSemChaveDizOErroDoComponente) {
  // Triggering the Cloud item must give exactly one warning starting with the component's own
  // text, and btnConectar stays enabled so another connection can be tried.
  acionar("mmCloud");
  ASSERT_EQ(roteiro->mensagens.size(), 1U);
  EXPECT_EQ(roteiro->mensagens[0].tipo, TTipoMensagem::Aviso);
  EXPECT_EQ(roteiro->mensagens[0].titulo, QStringLiteral("Atenção"));
  EXPECT_TRUE(roteiro->mensagens[0].texto.startsWith(
      QStringLiteral("Missing application client id or key")))
      << roteiro->mensagens[0].texto.toStdString();
  EXPECT_TRUE(controle("btnConectar")->isEnabled());
}

TEST_F(Principal, ControlesTemNomesLegendasETamanhos) {
  // Expected caption and, when given, exact size of one button; an empty QSize is invalid, so
  // entries written with {} check the caption only.
  struct Botao {
    const char* nome;
    QString legenda;
    QSize tamanho;
  };
  const Botao botoes[] = {
      {"btnConectar", QStringLiteral("Conectar"), {79, 48}},
      {"btnViewFiles", QStringLiteral("Atualizar"), {79, 48}},
      {"btnUpload", QStringLiteral("Enviar Arquivo"), {79, 48}},
      {"btnEnviarEmail", QStringLiteral("Enviar\nEmail"), {79, 48}},
      {"btnRefresh", QStringLiteral("Atualizar"), {}},
      {"btnDownloadSelected", QStringLiteral("Baixar Selecionado"), {}},
      {"btnDelete", QStringLiteral("Excluir Selecionado"), {}},
      {"btnDownloadFinal", QStringLiteral("Baixar"), {}},
      {"btnSalvar", QStringLiteral("Salvar"), {}},
      {"BitBtn4", QStringLiteral("Fechar"), {}},
      {"btnTestarCloud", QStringLiteral("Testar Cloud"), {}},
  };
  for (const Botao& b : botoes) {
    auto* botao = controle<QPushButton>(b.nome);
    EXPECT_EQ(botao->text(), b.legenda) << b.nome;
    if (b.tamanho.isValid()) {
      EXPECT_EQ(botao->size(), b.tamanho) << b.nome;
    }
  }
  EXPECT_EQ(controle("Panel1")->height(), 56);
  EXPECT_EQ(controle("pnlCliente")->height(), 23);
  EXPECT_EQ(controle("Panel5")->height(), 32);
  EXPECT_EQ(controle("btnConfiguracoes")->size(), QSize(24, 24));
  EXPECT_EQ(controle("imgAguarde")->size(), QSize(48, 48));
  // imgAguarde must hold an actual image, not just occupy a 48x48 box.
  EXPECT_FALSE(controle<QLabel>("imgAguarde")->pixmap().isNull());

  auto* paginas = controle<QTabWidget>("PageControl1");
  const QStringList legendas{"Conectado no Banco",
                             "Download Base Corrompida",
                             "Upload Base Corrompida",
                             "Nenhum",
                             "FTP Externo",
                             "Cloud",
                             "Envio automático",
                             "Outras Opções"};
  // ASSERT ends the test when the page count differs, so the loop below never indexes past
  // legendas.
  ASSERT_EQ(paginas->count(), legendas.size());
  for (int i = 0; i < paginas->count(); ++i) EXPECT_EQ(paginas->tabText(i), legendas[i]);

  QTableView* arquivos = lista();
  const QStringList colunas{"Nome", "Tamanho", "Data/Hora"};
  for (int i = 0; i < colunas.size(); ++i)
    EXPECT_EQ(arquivos->model()->headerData(i, Qt::Horizontal).toString(), colunas[i]);
  // Only the Tamanho and Data/Hora widths are fixed; the Nome column is left unchecked.
  EXPECT_EQ(arquivos->columnWidth(1), 100);
  EXPECT_EQ(arquivos->columnWidth(2), 120);
  EXPECT_EQ(arquivos->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(Principal, MenusTemSeusItens) {
  // Each expected item is written as objectName=text, so one list comparison checks names,
  // captions and their order together.
  const std::map<const char*, QStringList> menus{
      {"pmConexoes", {"mmFTPTamaskel=FTP Tamaskel", "mmFTPExterno=FTP Externo", "mmCloud=Cloud"}},
      {"pmEnviarEmail",
       {"mmGerenciador=Gerenciador de Email Padrão",
        "mmAreaTransferencia=Copiar para Área de Transferência", "mmEmailDireto=Email Direto"}},
      {"pmConfiguracao",
       {"mmConfigFTPExterno=FTP Externo", "mmConfigCloud=Cloud",
        "mmEnvioAutomatico=Envio automático", "mmOutrasOpcoes=Outras Opções"}},
      {"pmBotDireito",
       {"miAtualizar=Atualizar", "miBaixarSelecionado=Baixar", "miDeletar=Deletar",
        "miCopiarLink=Copiar Link"}},
  };
  for (const auto& [nome, itens] : menus) {
    QStringList achados;
    for (QAction* item : controle<QMenu>(nome)->actions())
      achados << item->objectName() + QLatin1Char('=') + item->text();
    EXPECT_EQ(achados, itens) << nome;
  }
}

TEST_F(Principal, TodoControleTemNomeAcessivel) {
  // Unnamed widgets and Qt's internal qt_ children are skipped; every other widget must have an
  // accessible interface whose name is not blank.
  for (QWidget* w : janela->findChildren<QWidget*>()) {
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    // A label showing nothing has nothing to be read.
    if (auto* rotulo = qobject_cast<QLabel*>(w);
        rotulo && rotulo->text().isEmpty() && rotulo->pixmap().isNull())
      continue;
    QAccessibleInterface* acessivel = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(acessivel, nullptr) << w->objectName().toStdString();
    EXPECT_FALSE(acessivel->text(QAccessible::Name).trimmed().isEmpty())
        << w->objectName().toStdString();
  }
}

// A screen reader says what the screen shows: a label or button is read by its text, also after
// the text changed; a caption broken over two lines is read as one.
TEST_F(Principal, RotulosEBotoesLidosComoAparecem) {
  // No system installed: opening the client folder gives the corrupted-database captions.
  usarMemoria();
  controle<QPushButton>("btnViewFiles")->click();
  esperarOcioso();
  // ASSERT here because the comparison loop is only meaningful once the caption has really changed
  // to the corrupted-database text.
  ASSERT_EQ(controle<QLabel>("pnlCliente")->text(), QStringLiteral("Base Corrompida"));
  for (QWidget* w : janela->findChildren<QWidget*>()) {
    QString texto;
    if (auto* rotulo = qobject_cast<QLabel*>(w)) texto = rotulo->text();
    // A widget that is neither label nor button keeps an empty texto and is skipped, as are
    // captions that are just "?".
    if (auto* botao = qobject_cast<QAbstractButton*>(w)) texto = botao->text();
    if (texto.trimmed().isEmpty() || texto == QLatin1String("?")) continue;
    const QString lido = QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    // simplified() collapses the line break in "Enviar\nEmail" to a single space, so a two-line
    // caption matches the name read as one line.
    EXPECT_EQ(lido.simplified(), texto.simplified()) << w->objectName().toStdString();
  }
}

TEST_F(Principal, BotoesAbremSeusMenusAbaixoDoBotao) {
  const std::pair<const char*, const char*> pares[] = {{"btnConectar", "pmConexoes"},
                                                       {"btnConfiguracoes", "pmConfiguracao"}};
  for (const auto& [nomeBotao, nomeMenu] : pares) {
    // Clicking these buttons pops up their menu; each menu is closed before the next pair so only
    // one is open at a time.
    controle<QPushButton>(nomeBotao)->click();
    EXPECT_TRUE(controle<QMenu>(nomeMenu)->isVisible()) << nomeMenu;
    controle<QMenu>(nomeMenu)->close();
  }
  // Where the screen leaves room, the menu's corner is the button's bottom-left corner.
  auto* conectar = controle<QPushButton>("btnConectar");
  conectar->click();
  // mapToGlobal(QPoint(0, height)) is the button's bottom-left in screen coordinates; for the
  // 79x48 btnConectar that is local point (0, 48).
  EXPECT_EQ(controle<QMenu>("pmConexoes")->pos(),
            conectar->mapToGlobal(QPoint(0, conectar->height())));
}

TEST_F(Principal, ExcecoesPorClasse) {
  // Guardar handles what the lambda throws by class: EUserWarning becomes a warning titled
  // Atenção, EUserException an error titled Erro, while TZEVException and std::runtime_error only
  // reach the log, hence two messages for four throws.
  janela->Guardar([] { throw EUserWarning(QStringLiteral("Selecione um arquivo")); });
  janela->Guardar([] { throw EUserException(QStringLiteral("Arquivo Não Encontrado no FTP")); });
  janela->Guardar([] { throw TZEVException(QStringLiteral("falha da biblioteca")); });
  janela->Guardar([] { throw std::runtime_error("falha do sistema"); });

  ASSERT_EQ(roteiro->mensagens.size(), 2u);
  EXPECT_EQ(roteiro->mensagens[0].tipo, TTipoMensagem::Aviso);
  EXPECT_EQ(roteiro->mensagens[0].titulo, QStringLiteral("Atenção"));
  EXPECT_EQ(roteiro->mensagens[0].texto, QStringLiteral("Selecione um arquivo"));
  EXPECT_EQ(roteiro->mensagens[1].tipo, TTipoMensagem::Erro);
  EXPECT_EQ(roteiro->mensagens[1].titulo, QStringLiteral("Erro"));
  EXPECT_EQ(roteiro->mensagens[1].texto, QStringLiteral("Arquivo Não Encontrado no FTP"));
  const QStringList log = linhasLog();
  EXPECT_TRUE(log.contains(QStringLiteral("falha da biblioteca")));
  EXPECT_TRUE(log.contains(QStringLiteral("falha do sistema")));
}

// Drags the splitter handle up by the given distance with real mouse events.
void arrastarDivisor(QSplitter* divisor, int distancia) {
  // Handle 1 is the bar between the first and second pane; QSplitter never shows handle 0.
  QSplitterHandle* alca = divisor->handle(1);
  const QPoint inicio = alca->rect().center();
  // Subtracting moves the end point up, so the drag shrinks the upper pane's share and opens the
  // lower one.
  const QPoint fim = inicio - QPoint(0, distancia);
  QMouseEvent pressionar(QEvent::MouseButtonPress, inicio, alca->mapToGlobal(inicio),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent mover(QEvent::MouseMove, fim, alca->mapToGlobal(fim), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // On release the pressed-buttons state is NoButton because the left button is already up when
  // the event is delivered.
  QMouseEvent soltar(QEvent::MouseButtonRelease, fim, alca->mapToGlobal(fim), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
  // sendEvent delivers each event at once, in press, move, release order; qWait(1) then lets
  // queued follow-up work such as the window resize run.
  QCoreApplication::sendEvent(alca, &pressionar);
  QCoreApplication::sendEvent(alca, &mover);
  QCoreApplication::sendEvent(alca, &soltar);
  QTest::qWait(1);
}

// The first drag opens the log and the window grows by exactly the log's new height while the
// pages keep theirs; a log opened to 60 turns a 436-high window into 496. A second drag leaves the
// window height as it was.
TEST_F(Principal, DivisorAumentaAJanelaSoNaPrimeiraVez) {
  auto* divisor = controle<QSplitter>("Splitter1");
  const int alturaJanela = janela->height();
  const int alturaPaginas = divisor->sizes().value(0);

  arrastarDivisor(divisor, 80);
  const int alturaLog = divisor->sizes().value(1);
  // At least 20 proves the drag really opened the log rather than leaving it collapsed.
  EXPECT_GE(alturaLog, 20);
  EXPECT_EQ(janela->height(), alturaJanela + alturaLog);
  EXPECT_EQ(divisor->sizes().value(0), alturaPaginas);

  arrastarDivisor(divisor, 40);
  EXPECT_EQ(janela->height(), alturaJanela + alturaLog);
}

TEST_F(Principal, SelecaoDeLinhaHabilitaBaixarEExcluir) {
  // Two rows are loaded so row 1 exists; selecting it enables download and delete, and clearing
  // the selection disables both again.
  preencherLista({QStringLiteral("QMRT_backup.7z"), QStringLiteral("SIAF_backup.zip")});

  lista()->selectRow(1);
  EXPECT_TRUE(controle("btnDownloadSelected")->isEnabled());
  EXPECT_TRUE(controle("btnDelete")->isEnabled());
  lista()->clearSelection();
  EXPECT_FALSE(controle("btnDownloadSelected")->isEnabled());
  EXPECT_FALSE(controle("btnDelete")->isEnabled());
}

}  // namespace
