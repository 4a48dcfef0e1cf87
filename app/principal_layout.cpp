// Builds the window's controls: names, captions and sizes the user and the tests rely on.
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgRenderer>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/botao_quebra_texto.h"
#include "app/principal.h"

namespace {

constexpr int LarguraJanela = 712;
constexpr int AlturaJanela = 436;
constexpr int AlturaBarraSuperior = 56;
constexpr int AlturaBarraCliente = 23;
constexpr int AlturaBarraInferior = 32;
constexpr QSize TamanhoBotaoBarra(79, 48);
constexpr QSize TamanhoImagemAguarde(48, 48);
constexpr QSize TamanhoBotaoConfiguracoes(24, 24);

template <typename Controle>
Controle* nomear(Controle* controle, const char* nome, const QString& nomeAcessivel) {
  controle->setObjectName(QString::fromLatin1(nome));
  controle->setAccessibleName(nomeAcessivel);
  return controle;
}

QPixmap desenharSvg(const QString& recurso, QSize tamanho) {
  QPixmap imagem(tamanho);
  imagem.fill(Qt::transparent);
  QPainter pintor(&imagem);
  QSvgRenderer(recurso).render(&pintor);
  return imagem;
}

// A caption above its field, as the labelled edits of the pages show them.
QWidget* rotular(const QString& rotulo, QWidget* campo) {
  auto* caixa = new QWidget;
  auto* layout = new QVBoxLayout(caixa);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  auto* etiqueta = new QLabel(rotulo);
  etiqueta->setBuddy(campo);
  layout->addWidget(etiqueta);
  layout->addWidget(campo);
  campo->setAccessibleName(rotulo);
  return caixa;
}

QWidget* pagina(const char* nome, const QString& titulo) {
  auto* widget = nomear(new QWidget, nome, titulo);
  widget->setWindowTitle(titulo);
  return widget;
}

}  // namespace

void TfPrincipal::CriarControles() {
  setFont(QFont(QStringLiteral("Segoe UI"), 8));
  resize(LarguraJanela, AlturaJanela);

  PageControl1 = nomear(new QTabWidget, "PageControl1", QStringLiteral("Páginas"));
  PageControl1->setDocumentMode(true);
  for (QWidget* p : {CriarPaginaArquivos(), CriarPaginaDownloadCorrompida(),
                     CriarPaginaUploadCorrompida(), pagina("tsNenhum", QStringLiteral("Nenhum")),
                     CriarPaginaFTPExterno(), CriarPaginaCloud(), CriarPaginaOutrasOpcoes()})
    PageControl1->addTab(p, p->windowTitle());
  tsNenhum = PageControl1->widget(3);

  memoLog = nomear(new QPlainTextEdit, "memoLog", QStringLiteral("Log"));
  memoLog->setReadOnly(true);
  memoLog->setFont(QFont(QStringLiteral("Courier New"), 8));
  memoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memoLog->setMinimumHeight(20);

  Splitter1 = nomear(new QSplitter(Qt::Vertical), "Splitter1", QStringLiteral("Divisor do log"));
  Splitter1->setHandleWidth(5);
  Splitter1->setChildrenCollapsible(true);
  Splitter1->addWidget(PageControl1);
  Splitter1->addWidget(memoLog);
  Splitter1->setCollapsible(0, false);
  Splitter1->setSizes({AlturaJanela, 0});

  pnlCliente = nomear(new QLabel(QStringLiteral(" Selecione uma opção")), "pnlCliente",
                      QStringLiteral("Cliente"));
  pnlCliente->setFixedHeight(AlturaBarraCliente);
  QFont negrito = pnlCliente->font();
  negrito.setBold(true);
  pnlCliente->setFont(negrito);

  auto* central = new QWidget;
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CriarBarraSuperior());
  layout->addWidget(pnlCliente);
  layout->addWidget(Splitter1, 1);
  layout->addWidget(CriarBarraInferior());
  setCentralWidget(central);
  CriarMenus();
  move(screen()->availableGeometry().center() - rect().center());
}

QPushButton* TfPrincipal::CriarBotaoBarra(const char* nome, const QString& texto) {
  auto* botao = nomear(new TBotaoQuebraTexto(texto), nome, QString(texto).replace('\n', ' '));
  botao->setFixedSize(TamanhoBotaoBarra);
  return botao;
}

QWidget* TfPrincipal::CriarBarraSuperior() {
  auto* barra = nomear(new QWidget, "Panel1", QStringLiteral("Barra de ferramentas"));
  barra->setFixedHeight(AlturaBarraSuperior);

  imgAguarde = nomear(new QLabel, "imgAguarde", QStringLiteral("Aguarde"));
  imgAguarde->setFixedSize(TamanhoImagemAguarde);
  imgAguarde->setPixmap(desenharSvg(QStringLiteral(":/imagens/aguarde.svg"), TamanhoImagemAguarde));

  pnlAguarde = nomear(new QWidget, "pnlAguarde", QStringLiteral("Andamento"));
  lbVerbose = nomear(new QLabel(QStringLiteral("...")), "lbVerbose", QStringLiteral("Situação"));
  pgbr = nomear(new QProgressBar, "pgbr", QStringLiteral("Progresso"));
  pgbr->setRange(0, 100);
  pgbr->setValue(0);
  auto* andamento = new QVBoxLayout(pnlAguarde);
  andamento->setContentsMargins(4, 0, 4, 0);
  andamento->addStretch();
  andamento->addWidget(lbVerbose);
  andamento->addWidget(pgbr);
  andamento->addStretch();
  pnlAguarde->hide();

  btnConectar = CriarBotaoBarra("btnConectar", QStringLiteral("Conectar"));
  btnViewFiles = CriarBotaoBarra("btnViewFiles", QStringLiteral("Atualizar"));
  btnUpload = CriarBotaoBarra("btnUpload", QStringLiteral("Enviar Arquivo"));
  btnEnviarEmail = CriarBotaoBarra("btnEnviarEmail", QStringLiteral("Enviar\nEmail"));

  auto* layout = new QHBoxLayout(barra);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(2);
  layout->addWidget(imgAguarde);
  layout->addWidget(pnlAguarde, 1);
  layout->addStretch();
  for (QPushButton* botao : {btnConectar, btnViewFiles, btnUpload, btnEnviarEmail})
    layout->addWidget(botao);
  return barra;
}

QWidget* TfPrincipal::CriarBarraInferior() {
  auto* barra = nomear(new QFrame, "Panel5", QStringLiteral("Barra inferior"));
  barra->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  barra->setFixedHeight(AlturaBarraInferior);
  btnConfiguracoes = nomear(new QPushButton, "btnConfiguracoes", QStringLiteral("Configurações"));
  btnConfiguracoes->setFixedSize(TamanhoBotaoConfiguracoes);
  btnConfiguracoes->setIcon(
      desenharSvg(QStringLiteral(":/imagens/configuracoes.svg"), TamanhoBotaoConfiguracoes));
  btnConfiguracoes->setIconSize(TamanhoBotaoConfiguracoes - QSize(4, 4));
  btnConfiguracoes->setFlat(true);
  btnConfiguracoes->setToolTip(QStringLiteral("Configurações"));
  auto* layout = new QHBoxLayout(barra);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->addStretch();
  layout->addWidget(btnConfiguracoes);
  return barra;
}

QWidget* TfPrincipal::CriarPaginaArquivos() {
  TabSheet1 = pagina("TabSheet1", QStringLiteral("Conectado no Banco"));
  btnRefresh = nomear(new QPushButton(QStringLiteral("Atualizar")), "btnRefresh",
                      QStringLiteral("Atualizar"));
  btnDownloadSelected = nomear(new QPushButton(QStringLiteral("Baixar Selecionado")),
                               "btnDownloadSelected", QStringLiteral("Baixar Selecionado"));
  btnDelete = nomear(new QPushButton(QStringLiteral("Excluir Selecionado")), "btnDelete",
                     QStringLiteral("Excluir Selecionado"));
  btnDownloadSelected->setEnabled(false);
  btnDelete->setEnabled(false);
  auto* ferramentas = new QHBoxLayout;
  for (QPushButton* botao : {btnRefresh, btnDownloadSelected, btnDelete})
    ferramentas->addWidget(botao);
  ferramentas->addStretch();

  ListView1 = nomear(new QTableWidget(0, 3), "ListView1", QStringLiteral("Arquivos"));
  ListView1->setHorizontalHeaderLabels(
      {QStringLiteral("Nome"), QStringLiteral("Tamanho"), QStringLiteral("Data/Hora")});
  ListView1->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ListView1->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignCenter);
  QHeaderView* cabecalho = ListView1->horizontalHeader();
  cabecalho->setSectionResizeMode(0, QHeaderView::Stretch);
  cabecalho->setSectionResizeMode(1, QHeaderView::Fixed);
  cabecalho->setSectionResizeMode(2, QHeaderView::Fixed);
  ListView1->setColumnWidth(1, 100);
  ListView1->setColumnWidth(2, 120);
  ListView1->verticalHeader()->hide();
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);

  auto* aviso = nomear(new QLabel(QStringLiteral("Atenção: Os arquivos enviados ao FTP podem ser "
                                                 "excluídos a qualquer momento após o suporte.")),
                       "Label3", QStringLiteral("Aviso"));
  aviso->setForegroundRole(QPalette::Highlight);
  aviso->setAccessibleName(aviso->text());

  auto* layout = new QVBoxLayout(TabSheet1);
  layout->addLayout(ferramentas);
  layout->addWidget(ListView1, 1);
  layout->addWidget(aviso);
  return TabSheet1;
}

QLineEdit* TfPrincipal::CriarCampo(const char* nome) {
  auto* campo = new QLineEdit;
  campo->setObjectName(QString::fromLatin1(nome));
  // A file dropped on a field is an upload for the window, not text for the field.
  campo->setAcceptDrops(false);
  return campo;
}

QWidget* TfPrincipal::CriarPaginaDownloadCorrompida() {
  TabSheet2 = pagina("TabSheet2", QStringLiteral("Download Base Corrompida"));
  const QString explicacao = QStringLiteral(
      "Para baixar arquivos sem conexão com o banco de dados, é necessário informar o nome "
      "completo do arquivo disponibilizado pelo suporte técnico.");
  auto* texto = nomear(new QLabel(explicacao), "Label1", explicacao);
  texto->setWordWrap(true);
  edtNomeArquivo = CriarCampo("edtNomeArquivo");
  btnDownloadFinal = nomear(new QPushButton(QStringLiteral("Baixar")), "btnDownloadFinal",
                            QStringLiteral("Baixar"));
  auto* linha = new QHBoxLayout;
  linha->addWidget(rotular(QStringLiteral("Nome do Arquivo"), edtNomeArquivo), 1);
  linha->addWidget(btnDownloadFinal, 0, Qt::AlignBottom);
  auto* layout = new QVBoxLayout(TabSheet2);
  layout->addWidget(texto);
  layout->addLayout(linha);
  layout->addStretch();
  return TabSheet2;
}

QWidget* TfPrincipal::CriarPaginaUploadCorrompida() {
  TabSheet3 = pagina("TabSheet3", QStringLiteral("Upload Base Corrompida"));
  edtUploadUniqueName = CriarCampo("edtUploadUniqueName");
  edtUploadUniqueName->setReadOnly(true);
  auto* layout = new QVBoxLayout(TabSheet3);
  layout->addWidget(rotular(QStringLiteral("Nome do Arquivo Enviado"), edtUploadUniqueName));
  layout->addStretch();
  return TabSheet3;
}

QWidget* TfPrincipal::CriarBotoesPagina(QPushButton* salvar, QPushButton* fechar) {
  auto* linha = new QWidget;
  auto* layout = new QHBoxLayout(linha);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(salvar);
  layout->addWidget(fechar);
  return linha;
}

QWidget* TfPrincipal::CriarPaginaFTPExterno() {
  tsFTPExterno = pagina("tsFTPExterno", QStringLiteral("FTP Externo"));
  edtFTPServidor = CriarCampo("edtFTPServidor");
  edtFTPPorta = CriarCampo("edtFTPPorta");
  edtFTPPorta->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtFTPPorta));
  edtFTPUsuario = CriarCampo("edtFTPUsuario");
  edtFTPSenha = CriarCampo("edtFTPSenha");
  edtFTPSenha->setEchoMode(QLineEdit::Password);
  edtFTPPasta = CriarCampo("edtFTPPasta");
  ckPassiveMode = nomear(new QCheckBox(QStringLiteral("Modo Passivo")), "ckPassiveMode",
                         QStringLiteral("Modo Passivo"));
  btnSalvar =
      nomear(new QPushButton(QStringLiteral("Salvar")), "btnSalvar", QStringLiteral("Salvar"));
  btnFechar =
      nomear(new QPushButton(QStringLiteral("Fechar")), "btnFechar", QStringLiteral("Fechar"));

  auto* grade = new QGridLayout(tsFTPExterno);
  grade->addWidget(rotular(QStringLiteral("Servidor"), edtFTPServidor), 0, 0);
  grade->addWidget(rotular(QStringLiteral("Porta"), edtFTPPorta), 0, 1);
  grade->addWidget(rotular(QStringLiteral("Usuário/Login"), edtFTPUsuario), 0, 2);
  grade->addWidget(rotular(QStringLiteral("Senha"), edtFTPSenha), 0, 3);
  grade->addWidget(rotular(QStringLiteral("Pasta Padrão"), edtFTPPasta), 1, 0, 1, 4);
  grade->addWidget(ckPassiveMode, 2, 0, 1, 4);
  grade->setRowStretch(3, 1);
  grade->addWidget(CriarBotoesPagina(btnSalvar, btnFechar), 4, 0, 1, 4);
  grade->setColumnStretch(0, 3);
  grade->setColumnStretch(1, 1);
  grade->setColumnStretch(2, 2);
  grade->setColumnStretch(3, 2);
  return tsFTPExterno;
}

QWidget* TfPrincipal::CriarPaginaCloud() {
  tsCloud = pagina("tsCloud", QStringLiteral("Cloud"));
  cbTipoCloud = new QComboBox;
  cbTipoCloud->setObjectName(QStringLiteral("cbTipoCloud"));
  cbTipoCloud->setEditable(false);
  edtAPIKey = CriarCampo("edtAPIKey");
  edtAPISecret = CriarCampo("edtAPISecret");
  // The two small buttons at the fields' right ends open the drive's registration help.
  SpeedButton1 = nomear(new QPushButton(QStringLiteral("?")), "SpeedButton1",
                        QStringLiteral("Ajuda sobre o App key"));
  SpeedButton2 = nomear(new QPushButton(QStringLiteral("?")), "SpeedButton2",
                        QStringLiteral("Ajuda sobre o App Secret"));
  for (QPushButton* botao : {SpeedButton1, SpeedButton2}) botao->setFixedWidth(24);
  edtPortaCallBack = new QSpinBox;
  edtPortaCallBack->setObjectName(QStringLiteral("edtPortaCallBack"));
  edtPortaCallBack->setRange(80, 65535);
  edtPortaCallBack->setValue(8888);
  btnTestarCloud = nomear(new QPushButton(QStringLiteral("Testar Cloud")), "btnTestarCloud",
                          QStringLiteral("Testar Cloud"));
  BitBtn1 = nomear(new QPushButton(QStringLiteral("Salvar")), "BitBtn1", QStringLiteral("Salvar"));
  BitBtn2 = nomear(new QPushButton(QStringLiteral("Fechar")), "BitBtn2", QStringLiteral("Fechar"));

  auto* grade = new QGridLayout(tsCloud);
  grade->addWidget(rotular(QStringLiteral("Cloud"), cbTipoCloud), 0, 0, 1, 2);
  grade->addWidget(rotular(QStringLiteral("App key"), edtAPIKey), 1, 0);
  grade->addWidget(SpeedButton1, 1, 1, Qt::AlignBottom);
  grade->addWidget(rotular(QStringLiteral("App Secret"), edtAPISecret), 2, 0);
  grade->addWidget(SpeedButton2, 2, 1, Qt::AlignBottom);
  grade->addWidget(rotular(QStringLiteral("Porta Callback"), edtPortaCallBack), 3, 0, 1, 2,
                   Qt::AlignLeft);
  grade->addWidget(btnTestarCloud, 4, 0, 1, 2, Qt::AlignLeft);
  grade->setRowStretch(5, 1);
  grade->addWidget(CriarBotoesPagina(BitBtn1, BitBtn2), 6, 0, 1, 2);
  return tsCloud;
}

QWidget* TfPrincipal::CriarPaginaOutrasOpcoes() {
  tsOutrasOpcoes = pagina("tsOutrasOpcoes", QStringLiteral("Outras Opções"));
  edtExtensao = CriarCampo("edtExtensao");
  BitBtn3 = nomear(new QPushButton(QStringLiteral("Salvar")), "BitBtn3", QStringLiteral("Salvar"));
  BitBtn4 = nomear(new QPushButton(QStringLiteral("Fechar")), "BitBtn4", QStringLiteral("Fechar"));
  auto* layout = new QVBoxLayout(tsOutrasOpcoes);
  layout->addWidget(rotular(QStringLiteral("Extensão personalizada"), edtExtensao));
  layout->addStretch();
  layout->addWidget(CriarBotoesPagina(BitBtn3, BitBtn4));
  return tsOutrasOpcoes;
}

QAction* TfPrincipal::CriarItem(QMenu* menu, const char* nome, const QString& texto) {
  QAction* item = menu->addAction(texto);
  item->setObjectName(QString::fromLatin1(nome));
  return item;
}

void TfPrincipal::CriarMenus() {
  pmConexoes = nomear(new QMenu(this), "pmConexoes", QStringLiteral("Conexões"));
  mmFTPTamaskel = CriarItem(pmConexoes, "mmFTPTamaskel", QStringLiteral("FTP Tamaskel"));
  mmFTPExterno = CriarItem(pmConexoes, "mmFTPExterno", QStringLiteral("FTP Externo"));
  CriarItem(pmConexoes, "mmCloud", QStringLiteral("Cloud"));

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
  mmOutrasOpcoes = CriarItem(pmConfiguracao, "mmOutrasOpcoes", QStringLiteral("Outras Opções"));

  pmBotDireito = nomear(new QMenu(this), "pmBotDireito", QStringLiteral("Arquivo"));
  miAtualizar = CriarItem(pmBotDireito, "miAtualizar", QStringLiteral("Atualizar"));
  miBaixarSelecionado = CriarItem(pmBotDireito, "miBaixarSelecionado", QStringLiteral("Baixar"));
  miDeletar = CriarItem(pmBotDireito, "miDeletar", QStringLiteral("Deletar"));
  miCopiarLink = CriarItem(pmBotDireito, "miCopiarLink", QStringLiteral("Copiar Link"));
}
