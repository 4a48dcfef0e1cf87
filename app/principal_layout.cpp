// Builds the window's controls: names, captions and sizes the user and the tests rely on.
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/botao_quebra_texto.h"
#include "app/controles.h"
#include "app/lista_arquivos.h"
#include "app/log_status.h"
#include "app/paginas_base_corrompida.h"
#include "app/paginas_configuracao.h"
#include "app/painel_progresso.h"
#include "app/principal.h"

namespace {

// Window size in pixels; AlturaJanela also gives the pages pane its whole height when the splitter
// first lays out.
constexpr int LarguraJanela = 712;
constexpr int AlturaJanela = 436;
// Fixed heights of the bars stacked above and below the splitter, which takes all spare height
// through its stretch of 1.
constexpr int AlturaBarraSuperior = 56;
constexpr int AlturaBarraCliente = 23;
constexpr int AlturaBarraInferior = 32;
// Toolbar buttons keep this fixed size; TamanhoBotaoConfiguracoes less 4 pixels each way gives the
// gear icon 20 by 20 inside its 24 by 24 button.
constexpr QSize TamanhoBotaoBarra(79, 48);
constexpr QSize TamanhoImagemAguarde(48, 48);
constexpr QSize TamanhoBotaoConfiguracoes(24, 24);

}  // namespace

void TfPrincipal::CriarControles() {
  setFont(QFont(QStringLiteral("Segoe UI"), 8));
  resize(LarguraJanela, AlturaJanela);

  PageControl1 = nomear(new QTabWidget, "PageControl1", QStringLiteral("Páginas"));
  PageControl1->setDocumentMode(true);
  tsArquivos = new TListaArquivos;
  tsDownloadCorrompida = new TPaginaDownloadCorrompida;
  tsUploadCorrompida = new TPaginaUploadCorrompida;
  tsNenhum = CriarPagina(new QWidget, "tsNenhum", QStringLiteral("Nenhum"));
  // These settings pages are built from the controller's installation, so FControlador must
  // already exist when CriarControles runs.
  tsFTPExterno = new TPaginaFTPExterno(FControlador->instalacao());
  tsCloud = new TPaginaCloud(FControlador->instalacao());
  tsOutrasOpcoes = new TPaginaOutrasOpcoes(FControlador->instalacao());
  tsEnvioAutomatico = new TPaginaEnvioAutomatico(FControlador->instalacao());
  // Tabs follow this list's order, and each takes its caption from the page's window title at this
  // moment; a title changed later does not rename the tab.
  for (QWidget* p : std::initializer_list<QWidget*>{tsArquivos, tsDownloadCorrompida,
                                                    tsUploadCorrompida, tsNenhum, tsFTPExterno,
                                                    tsCloud, tsEnvioAutomatico, tsOutrasOpcoes})
    PageControl1->addTab(p, p->windowTitle());

  memoLog = new TLogStatus;

  Splitter1 = nomear(new QSplitter(Qt::Vertical), "Splitter1", QStringLiteral("Divisor do log"));
  Splitter1->setHandleWidth(5);
  Splitter1->setChildrenCollapsible(true);
  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(memoLog);
  // Only the log pane can collapse. Sizes of AlturaJanela and 0 start it fully collapsed, and the
  // user reveals it by dragging the 5-pixel handle.
  Splitter1->setCollapsible(0, false);
  Splitter1->setSizes({AlturaJanela, 0});

  // The placeholder caption stays until CarregarDadosCliente or corrupted-database mode replaces
  // it.
  pnlCliente = nomear(new QLabel(QStringLiteral(" Selecione uma opção")), "pnlCliente");
  pnlCliente->setFixedHeight(AlturaBarraCliente);
  // The bold font is copied from the label's current font, so the family and size set on the
  // window at the top are kept.
  QFont negrito = pnlCliente->font();
  negrito.setBold(true);
  pnlCliente->setFont(negrito);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  // Zero margins and spacing make the four bars touch edge to edge; of the four, only the splitter
  // gets stretch.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CriarBarraSuperior());
  layout->addWidget(pnlCliente);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(CriarBarraInferior());
  setCentralWidget(central);
  // The popup menus are parented to the window, so they are destroyed with it; none of them is
  // placed in a layout.
  CriarMenus();
  // This runs after resize, so rect() already has the final size; the window's center is aligned
  // with the center of its screen's available area.
  move(screen()->availableGeometry().center() - rect().center());
}

// Only a caption containing a line break gets the third argument: "Enviar\nEmail" gives "Enviar
// Email", while a one-line caption passes an empty QString. The copy is needed because replace
// changes its string in place and texto is const.
QPushButton* TfPrincipal::CriarBotaoBarra(const char* nome, const QString& texto) {
  // A caption broken over two lines is read as one.
  auto* botao = nomear(new TBotaoQuebraTexto(texto), nome,
                       texto.contains(u'\n') ? QString(texto).replace(u'\n', u' ') : QString());
  botao->setFixedSize(TamanhoBotaoBarra);
  return botao;
}

QWidget* TfPrincipal::CriarBarraSuperior() {
  auto* barra = nomear(new QWidget, "Panel1", QStringLiteral("Barra de ferramentas"));
  barra->setFixedHeight(AlturaBarraSuperior);

  imgAguarde = nomear(new QLabel, "imgAguarde", QStringLiteral("Aguarde"));
  imgAguarde->setFixedSize(TamanhoImagemAguarde);
  // The pixmap is loaded from the Qt resource system, not from the program folder.
  imgAguarde->setPixmap(QPixmap(QStringLiteral(":/imagens/aguarde.png")));

  pnlAguarde = new TPainelProgresso;

  btnConectar = CriarBotaoBarra("btnConectar", QStringLiteral("Conectar"));
  btnViewFiles = CriarBotaoBarra("btnViewFiles", QStringLiteral("Atualizar"));
  btnUpload = CriarBotaoBarra("btnUpload", QStringLiteral("Enviar Arquivo"));
  btnEnviarEmail = CriarBotaoBarra("btnEnviarEmail", QStringLiteral("Enviar\nEmail"));
  // Off by default: a backup goes under its own name, so the replace question and whatever reads
  // the client folder by that name still find it; the clerk checks it when the line is slow.
  cbCompactar = nomear(new QCheckBox(QStringLiteral("Compactar")), "cbCompactar");
  cbCompactar->setToolTip(
      QStringLiteral("Envia o arquivo dentro de um zip de mesmo nome (qmrt.fbk vai como "
                     "qmrt.zip), compactado durante o envio. Arquivos zip, 7z, rar e gz vão "
                     "como estão."));

  auto* layout = new QHBoxLayout(barra);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(imgAguarde);
  // The progress panel has stretch 1, so it fills the space between the busy image and the buttons
  // on the right.
  layout->addWidget(pnlAguarde, 1);
  layout->addStretch();
  // The right-hand controls appear in this order, with the compress check box between Enviar
  // Arquivo and the e-mail button.
  for (QWidget* controle : std::initializer_list<QWidget*>{btnConectar, btnViewFiles, btnUpload,
                                                           cbCompactar, btnEnviarEmail})
    layout->addWidget(controle);
  return barra;
}

QWidget* TfPrincipal::CriarBarraInferior() {
  auto* barra = nomear(new QFrame, "Panel5", QStringLiteral("Barra inferior"));
  barra->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  barra->setFixedHeight(AlturaBarraInferior);
  btnConfiguracoes = nomear(new QPushButton, "btnConfiguracoes", QStringLiteral("Configurações"));
  btnConfiguracoes->setFixedSize(TamanhoBotaoConfiguracoes);
  btnConfiguracoes->setIcon(QPixmap(QStringLiteral(":/imagens/configuracoes.png")));
  // The icon is 4 pixels smaller than the flat button on each axis, which leaves a 2-pixel border
  // all round.
  btnConfiguracoes->setIconSize(TamanhoBotaoConfiguracoes - QSize(4, 4));
  btnConfiguracoes->setFlat(true);
  btnConfiguracoes->setToolTip(QStringLiteral("Configurações"));
  auto* layout = new QHBoxLayout(barra);
  layout->setContentsMargins(4, 2, 4, 2);
  // The stretch placed first pushes the settings button to the bar's right edge.
  layout->addStretch();
  layout->addWidget(btnConfiguracoes);
  return barra;
}

void TfPrincipal::CriarMenus() {
  // Three popup menus, each filled with its own items below; every item's name matches the object
  // name it is given.
  pmConexoes = nomear(new QMenu(this), "pmConexoes", QStringLiteral("Conexões"));
  mmFTPTamaskel = CriarItem(pmConexoes, "mmFTPTamaskel", QStringLiteral("FTP Tamaskel"));
  mmFTPExterno = CriarItem(pmConexoes, "mmFTPExterno", QStringLiteral("FTP Externo"));
  mmCloud = CriarItem(pmConexoes, "mmCloud", QStringLiteral("Cloud"));

  pmEnviarEmail = nomear(new QMenu(this), "pmEnviarEmail", QStringLiteral("Enviar Email"));
  mmGerenciador =
      CriarItem(pmEnviarEmail, "mmGerenciador", QStringLiteral("Gerenciador de Email Padrão"));
  mmAreaTransferencia = CriarItem(pmEnviarEmail, "mmAreaTransferencia",
                                  QStringLiteral("Copiar para Área de Transferência"));
  mmEmailDireto = CriarItem(pmEnviarEmail, "mmEmailDireto", QStringLiteral("Email Direto"));

  pmConfiguracao = nomear(new QMenu(this), "pmConfiguracao", QStringLiteral("Configurações"));
  mmConfigFTPExterno =
      CriarItem(pmConfiguracao, "mmConfigFTPExterno", QStringLiteral("FTP Externo"));
  mmConfigCloud = CriarItem(pmConfiguracao, "mmConfigCloud", QStringLiteral("Cloud"));
  mmEnvioAutomatico =
      CriarItem(pmConfiguracao, "mmEnvioAutomatico", QStringLiteral("Envio automático"));
  mmOutrasOpcoes = CriarItem(pmConfiguracao, "mmOutrasOpcoes", QStringLiteral("Outras Opções"));
}
