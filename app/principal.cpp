/*
 * Builds the main window and connects its buttons, menus and pages to the controller, which does
 * the work. The constructor creates the dialogs (Qt ones unless others are passed in), then the
 * authorization wait and the controller, then the controls and their connections. Finally it runs
 * FormCreate, which starts identifying the system. AtualizarControles enables controls from the
 * controller's state. ApplicationEvents1Exception turns an error into a box or a log line. Closing
 * goes through the controller so a running job is cancelled and awaited first.
 */
#include "app/principal.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "app/dialogos_qt.h"
#include "app/espera_autorizacao.h"
#include "app/lista_arquivos.h"
#include "app/paginas_base_corrompida.h"
#include "app/paginas_configuracao.h"
#include "app/painel_progresso.h"
#include "controller/envio_automatico.h"
#include "controller/falhas.h"
#include "support/excecoes.h"
#include "support/versao.h"

// FEsperaAutorizacao and FControlador take FDialogos by reference, so they depend on being
// initialized after it, in member declaration order.
TfPrincipal::TfPrincipal(const TInstalacao& instalacao, std::unique_ptr<IDialogos> dialogos,
                         QWidget* pai)
    : QMainWindow(pai),
      FDialogos(dialogos ? std::move(dialogos)
                         : std::make_unique<TDialogosQt>(this, instalacao.pastaPrograma(),
                                                         [this](const std::exception_ptr& erro) {
                                                           ApplicationEvents1Exception(erro);
                                                         })),
      FEsperaAutorizacao(std::make_unique<TEsperaAutorizacao>(*FDialogos, this)),
      FControlador(
          std::make_unique<TControlador>(instalacao, *FDialogos, FEsperaAutorizacao.get())) {
  setObjectName(QStringLiteral("TfPrincipal"));
  CriarControles();
  LigarEventos();
  LigarControlador();
  Guardar([this] { FormCreate(); });
}

// The controller goes first: a job still running may show a prompt through the window's parts.
TfPrincipal::~TfPrincipal() {
  FControlador.reset();
}

void TfPrincipal::FormCreate() {
  setAcceptDrops(true);
  TVersao::SetFase(TVersaoFase::RELEASE);
  setWindowTitle(TituloAplicacao() + QLatin1Char(' ') + TVersao::GetVersaoExe());
  // The tab bar is hidden, so pages change only through menus and buttons that call MostrarPagina.
  PageControl1->tabBar()->hide();
  MostrarPagina(tsNenhum);
  AtualizarControles();
  FControlador->identificarSistema();
  AvisarEnvioAutomatico();
}

// Nobody watches the nightly upload: a run that failed, or runs that stopped, are told at start,
// in the status log and in a box once the window shows.
void TfPrincipal::AvisarEnvioAutomatico() {
  const TArquivoConfiguracao configuracao = FControlador->instalacao().configuracao();
  const QString aviso =
      AvisoEnvioAutomatico(configuracao.lerEnvioAutomatico(), configuracao.lerUltimoEnvio(),
                           QDateTime::currentDateTime());
  if (aviso.isEmpty()) return;
  Verbose(aviso);
  // Posted with a zero timer because FormCreate runs inside the constructor, before show(), so the
  // box appears only once the event loop runs.
  QTimer::singleShot(0, this, [this, aviso] {
    FDialogos->mensagem(TTipoMensagem::Aviso, QStringLiteral("Atenção"), aviso);
  });
}

void TfPrincipal::LigarEventos() {
  Ligar(btnConectar, &QPushButton::clicked, [this] { AbrirMenu(pmConexoes, btnConectar); });
  Ligar(btnEnviarEmail, &QPushButton::clicked,
        [this] { AbrirMenu(pmEnviarEmail, btnEnviarEmail); });
  Ligar(btnConfiguracoes, &QPushButton::clicked,
        [this] { AbrirMenu(pmConfiguracao, btnConfiguracoes); });
  Ligar(Splitter1, &QSplitter::splitterMoved, [this] { Splitter1Moved(); });
  Ligar(PageControl1, &QTabWidget::currentChanged, [this] { PageControl1Change(); });
  Ligar(pnlAguarde, &TPainelProgresso::cancelar, [this] { FControlador->cancelar(); });

  TControlador& c = *FControlador;
  Ligar(mmFTPTamaskel, &QAction::triggered, [&c] { c.conectarFTPTamaskel(); });
  Ligar(mmFTPExterno, &QAction::triggered, [&c] { c.conectarFTPExterno(); });
  Ligar(mmCloud, &QAction::triggered, [&c] { c.conectarCloud(); });
  Ligar(tsCloud, &TPaginaCloud::testar, [this] { FControlador->testarCloud(tsCloud->dados()); });
  Ligar(tsCloud, &TPaginaCloud::abrirManual, [&c] { c.abrirManualCloud(); });
  Ligar(btnViewFiles, &QPushButton::clicked, [&c] { c.abrirPastaCliente(); });
  Ligar(btnUpload, &QPushButton::clicked, [this] { EnviarArquivo(); });

  Ligar(tsArquivos, &TListaArquivos::atualizar, [&c] { c.atualizarLista(); });
  // VerificarSelecao may throw EUserWarning before any controller call, so no download, deletion
  // or link starts without a selected name.
  Ligar(tsArquivos, &TListaArquivos::baixar,
        [this] { BaixarArquivo(tsArquivos->VerificarSelecao().nome); });
  Ligar(tsArquivos, &TListaArquivos::excluir,
        [this] { FControlador->excluirArquivo(tsArquivos->VerificarSelecao().nome); });
  Ligar(tsArquivos, &TListaArquivos::copiarLink,
        [this] { FControlador->copiarLink(tsArquivos->VerificarSelecao().nome); });
  Ligar(tsDownloadCorrompida, &TPaginaDownloadCorrompida::baixar,
        [this] { BaixarArquivo(tsDownloadCorrompida->nomeInformado()); });

  using TModo = TControlador::TModoEnvio;
  // The three e-mail items send the same name in different modes. The name is read by
  // ArquivoCompartilhado when the item fires, not when it is connected. modo is copied with an
  // init-capture because a structured binding cannot be captured directly before C++20.
  for (auto [item, modo] : {std::pair{mmGerenciador, TModo::GerenciadorEmail},
                            std::pair{mmAreaTransferencia, TModo::AreaTransferencia},
                            std::pair{mmEmailDireto, TModo::EmailDireto}})
    Ligar(item, &QAction::triggered,
          [this, modo = modo] { FControlador->enviarLink(modo, ArquivoCompartilhado()); });

  LigarPaginaConfiguracao(tsFTPExterno, mmConfigFTPExterno);
  LigarPaginaConfiguracao(tsCloud, mmConfigCloud);
  LigarPaginaConfiguracao(tsOutrasOpcoes, mmOutrasOpcoes);
  LigarPaginaConfiguracao(tsEnvioAutomatico, mmEnvioAutomatico);
}

// The menu item opens the page; both of its buttons close it, "Salvar" once the section is saved.
void TfPrincipal::LigarPaginaConfiguracao(TPaginaConfiguracao* pagina, QAction* item) {
  Ligar(item, &QAction::triggered, [this, pagina] { MostrarPagina(pagina); });
  Ligar(pagina, &TPaginaConfiguracao::salvarPedido, [this, pagina] { SalvarPagina(*pagina); });
  Ligar(pagina, &TPaginaConfiguracao::fecharPedido, [this] { MostrarPagina(tsNenhum); });
}

// If salvar throws, MostrarPagina is never reached, so a refused save leaves the page open with
// the user's values.
void TfPrincipal::SalvarPagina(const TPaginaConfiguracao& pagina) {
  pagina.salvar();
  MostrarPagina(tsNenhum);
}

void TfPrincipal::MostrarPagina(QWidget* pagina) {
  PageControl1->setCurrentWidget(pagina);
}

// A settings page shows its section as the file holds it now.
void TfPrincipal::PageControl1Change() {
  // This runs on every tab change, so reopening a settings page discards unsaved edits; other
  // pages are left as they are.
  if (auto* pagina = qobject_cast<TPaginaConfiguracao*>(PageControl1->currentWidget()))
    pagina->carregar();
}

// While a job runs, only "Cancelar" starts anything: the settings pages stay open to read and
// save, but not to test a drive or fetch its manual.
void TfPrincipal::AtualizarControles() {
  const TEstadoControlador& estado = FControlador->estado();
  const bool livre = !estado.ocupado;
  btnConectar->setEnabled(livre);
  // Files can be listed only once a session has started. Upload needs an open folder or
  // corrupt-database mode. E-mail needs an open folder or a corrupt-database upload already sent.
  btnViewFiles->setEnabled(livre && estado.sessaoIniciada);
  const bool envio = livre && (estado.pastaAberta || estado.baseCorrompida);
  btnUpload->setEnabled(envio);
  cbCompactar->setEnabled(envio);
  btnEnviarEmail->setEnabled(livre && (estado.pastaAberta || estado.baseCorrompidaEnviada));
  tsArquivos->setOcupado(!livre);
  tsDownloadCorrompida->setOcupado(!livre);
  tsCloud->setOcupado(!livre);
  // The connection and e-mail menus are locked item by item as well as through their buttons.
  for (QAction* item : pmConexoes->actions() + pmEnviarEmail->actions()) item->setEnabled(livre);
}

QString TfPrincipal::ArquivoCompartilhado() const {
  QWidget* pagina = PageControl1->currentWidget();
  // The shared name depends on the page shown: the selected file on the list page and the last
  // upload's unique name on the upload page. It is empty anywhere else, or when nothing is
  // selected.
  if (pagina == tsArquivos) {
    const std::optional<TItemRemoto> item = tsArquivos->selecionado();
    return item ? item->nome : QString();
  }
  if (pagina == tsUploadCorrompida) return tsUploadCorrompida->nomeEnviado();
  return {};
}

void TfPrincipal::ApplicationEvents1Exception(const std::exception_ptr& erro) noexcept {
  try {
    const TDesfechoFalha desfecho = DesfechoDe(erro);
    // A failure that asks for a box gets one. A cancellation is only logged as such, and any other
    // failure goes to the log with its own text or a generic one.
    if (desfecho.caixa)
      FDialogos->mensagem(desfecho.caixa->tipo, desfecho.caixa->titulo,
                          desfecho.texto.value_or(QString()));
    else if (desfecho.motivo == TMotivoFalha::Cancelado)
      Verbose(QStringLiteral("Transferência cancelada"));
    else
      Verbose(desfecho.texto.value_or(QStringLiteral("Erro inesperado")));
  } catch (...) {
    // Nothing may leave the handler; an error of the handler itself has nowhere else to go.
    qWarning("Erro ao tratar uma exceção");
  }
}

void TfPrincipal::AbrirMenu(QMenu* menu, QPushButton* botao) {
  menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfPrincipal::Splitter1Moved() {
  // FSplitterTag makes this run only once. For sizes 400 and 100, the window grows by 100 and the
  // panes become 500 and 100; later drags just move the divider.
  if (FSplitterTag != 0) return;
  FSplitterTag = 1;
  // Grow the window by what the log took, so the pages keep their size.
  const QList<int> tamanhos = Splitter1->sizes();
  resize(width(), height() + tamanhos[1]);
  Splitter1->setSizes({tamanhos[0] + tamanhos[1], tamanhos[1]});
}

// Closing during a job cancels it and waits for it, at most EsperaFechamentoMs; the window goes
// once the controller says it may.
void TfPrincipal::closeEvent(QCloseEvent* evento) {
  // FFechando keeps a second close request from starting another wait. FPodeFechar, set by the
  // controller's callback, lets the re-posted close through.
  if (FPodeFechar) {
    evento->accept();
    return;
  }
  evento->ignore();
  if (FFechando) return;
  FFechando = true;
  FControlador->encerrar(EsperaFechamentoMs, [this] {
    FPodeFechar = true;
    // The close is posted rather than called, so it runs after the controller's callback has
    // returned.
    QTimer::singleShot(0, this, &QWidget::close);
  });
}

// Nothing is taken while a job runs.
void TfPrincipal::dragEnterEvent(QDragEnterEvent* evento) {
  if (evento->mimeData()->hasUrls() && !FControlador->estado().ocupado)
    evento->acceptProposedAction();
}

void TfPrincipal::dropEvent(QDropEvent* evento) {
  QStringList arquivos;
  // Non-local URLs are skipped without a message, so the list passed on may be empty.
  for (const QUrl& url : evento->mimeData()->urls())
    if (url.isLocalFile()) arquivos << url.toLocalFile();
  evento->acceptProposedAction();
  Guardar([&] { WMDropFiles(arquivos); });
}

void TfPrincipal::WMDropFiles(const QStringList& arquivos) {
  // The window comes to the front before the controller starts on the dropped files.
  raise();
  activateWindow();
  FControlador->soltarArquivos(arquivos);
}
