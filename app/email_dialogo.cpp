/*
 * Builds the e-mail dialog's controls in code, each with an object name and an accessible name. It
 * keeps the attachment table and FlistaAnexos matched row for row. Clicks are wired through Ligar,
 * so an exception raised in a handler reaches FAoFalhar instead of the event loop. Enviar only
 * accepts the dialog; the caller reads resposta() once exec returns Accepted.
 */
#include "app/email_dialogo.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "support/formato_listagem.h"
#include "support/funcoes_api.h"

namespace {

// Pairs of caption and pattern, separated by '|'. They pass through FiltroDialogo before reaching
// the file dialog.
const QString FiltroAnexos = QStringLiteral(
    "Arquivos PDF|*.pdf|Arquivos PNG|*.png|Arquivos JPEG|*.jpeg|Arquivos DOC|*.doc|"
    "Arquivos DOCX|*.docx|Arquivos XLS|*.xls|Arquivos XLSX|*.xlsx|Arquivos 7z|*.7z|"
    "Arquivos ZIP|*.zip");

// Unlike nomear in controles.h, this one sets the accessible name even when descricao is empty.
template <typename T>
T* nomear(T* controle, const char* nome, const QString& descricao) {
  controle->setObjectName(QString::fromLatin1(nome));
  controle->setAccessibleName(descricao);
  return controle;
}

// The group's title doubles as its accessible name.
QGroupBox* grupo(const char* nome, const QString& titulo) {
  auto* caixa = nomear(new QGroupBox(titulo), nome, titulo);
  caixa->setContentsMargins(1, 1, 1, 1);
  return caixa;
}

// A 23 by 23 flat icon button that never takes focus, so it is left out of the keyboard order. Its
// description is the only name assistive technology gets.
QToolButton* botaoImagem(const char* nome, const QString& imagem, const QString& descricao) {
  auto* botao = nomear(new QToolButton, nome, descricao);
  botao->setIcon(QIcon(imagem));
  botao->setFixedSize(23, 23);
  botao->setAutoRaise(true);
  botao->setFocusPolicy(Qt::NoFocus);
  return botao;
}

}  // namespace

TfEmail::TfEmail(IDialogos& dialogos, QString pastaAnexos,
                 std::function<void(std::exception_ptr)> aoFalhar, QWidget* pai)
    : QDialog(pai),
      FDialogos(dialogos),
      FPastaAnexos(std::move(pastaAnexos)),
      FAoFalhar(std::move(aoFalhar)) {
  // The object name identifies the dialog itself, as its controls are identified by theirs.
  setObjectName(QStringLiteral("fEmail"));
  setWindowTitle(QStringLiteral("Envio de Email"));
  setFont(QFont(QStringLiteral("Tahoma"), 8));
  // The size is fixed. The fixed-height groups and the stretching body fill it.
  setFixedSize(566, 402);
  // The controls must exist before the connections below, which take their pointers.
  CriarControles();
  Ligar(btnEnviar, &QPushButton::clicked, &TfEmail::btnEnviarClick);
  // Cancelar rejects directly; it has no handler that could throw.
  connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  Ligar(SpeedButton2, &QToolButton::clicked, &TfEmail::AdicionarAnexoClick);
  Ligar(SpeedButton1, &QToolButton::clicked, &TfEmail::RemoverAnexoClick);
}

TRespostaEmail TfEmail::resposta() const {
  // Gathers recipients, body, attachment paths and the diagnostic checkbox straight from the
  // controls. It is only meaningful while the dialog object still exists.
  return {edtEmail->text(), mmCorpo->toPlainText(), FlistaAnexos, chkAnexarDiario->isChecked()};
}

void TfEmail::CriarControles() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The groups are built first so every control exists for setTabOrder. They are added in a
  // different order: the buttons go below the attachments.
  QGroupBox* para = CriarGrupoPara();
  QGroupBox* corpo = CriarGrupoCorpo();
  QWidget* botoes = CriarBotoes();
  QGroupBox* anexos = CriarGrupoAnexos();
  layout->addWidget(para);
  // Stretch 1 gives the body all the height the fixed groups leave over.
  layout->addWidget(corpo, 1);
  layout->addWidget(anexos);
  layout->addWidget(botoes);
  // Keyboard order: recipients, body, Cancelar, Enviar, the attachment table, then the checkbox.
  // The icon buttons take no focus, so they do not appear.
  setTabOrder(edtEmail, mmCorpo);
  setTabOrder(mmCorpo, btnCancelar);
  setTabOrder(btnCancelar, btnEnviar);
  setTabOrder(btnEnviar, lvAnexo);
  setTabOrder(lvAnexo, chkAnexarDiario);
}

QGroupBox* TfEmail::CriarGrupoPara() {
  QGroupBox* caixa = grupo("GroupBox1", QStringLiteral("Email Para:"));
  // 64 pixels hold the edit and the hint line under it.
  caixa->setFixedHeight(64);
  edtEmail = nomear(new QLineEdit, "edtEmail", QStringLiteral("Email Para:"));
  Label1 =
      nomear(new QLabel(QStringLiteral("Informar os emails separados por ponto e vírgula (;)")),
             "Label1", QStringLiteral("Informar os emails separados por ponto e vírgula (;)"));
  auto* layout = new QVBoxLayout(caixa);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(edtEmail);
  layout->addWidget(Label1);
  return caixa;
}

QGroupBox* TfEmail::CriarGrupoCorpo() {
  QGroupBox* caixa = grupo("GroupBox2", QStringLiteral("Corpo da Mensagem"));
  mmCorpo = nomear(new QPlainTextEdit, "mmCorpo", QStringLiteral("Corpo da Mensagem"));
  // The scroll bar always shows, so the body's width does not shift when the text grows.
  mmCorpo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab leaves the note, as the keyboard order of the dialog expects.
  mmCorpo->setTabChangesFocus(true);
  auto* layout = new QVBoxLayout(caixa);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->addWidget(mmCorpo);
  return caixa;
}

QGroupBox* TfEmail::CriarGrupoAnexos() {
  QGroupBox* caixa = grupo("GroupBox3", QStringLiteral("Anexos"));
  // 168 pixels hold the 23-pixel button strip and the table.
  caixa->setFixedHeight(168);
  auto* painel = nomear(new QWidget, "Panel2", QStringLiteral("Botões dos anexos"));
  // The strip's height matches the 23-pixel buttons.
  painel->setFixedHeight(23);
  SpeedButton2 = botaoImagem("SpeedButton2", QStringLiteral(":/imagens/anexo_adicionar.png"),
                             QStringLiteral("Adicionar anexo"));
  SpeedButton1 = botaoImagem("SpeedButton1", QStringLiteral(":/imagens/anexo_remover.png"),
                             QStringLiteral("Remover anexo"));
  auto* botoes = new QHBoxLayout(painel);
  botoes->setContentsMargins(0, 0, 0, 0);
  botoes->setSpacing(0);
  botoes->addWidget(SpeedButton2);
  botoes->addWidget(SpeedButton1);
  botoes->addStretch();

  // Two columns and no rows; rows are added one per attachment.
  lvAnexo = nomear(new QTableWidget(0, 2), "lvAnexo", QStringLiteral("Anexos"));
  lvAnexo->setHorizontalHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Tamanho (MB)")});
  // The size header is right-aligned to match the size cells that AdicionarAnexo aligns the same
  // way.
  lvAnexo->horizontalHeaderItem(1)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // Together the two columns take 532 of the dialog's 566 pixels.
  lvAnexo->setColumnWidth(0, 450);
  lvAnexo->setColumnWidth(1, 82);
  lvAnexo->verticalHeader()->hide();
  lvAnexo->setShowGrid(true);
  // Whole rows, one at a time, and no editing: RemoverAnexoClick relies on a single selected row,
  // and the paths cannot change behind FlistaAnexos.
  lvAnexo->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvAnexo->setSelectionMode(QAbstractItemView::SingleSelection);
  lvAnexo->setEditTriggers(QAbstractItemView::NoEditTriggers);

  auto* layout = new QVBoxLayout(caixa);
  layout->setContentsMargins(1, 1, 1, 1);
  layout->setSpacing(0);
  layout->addWidget(painel);
  layout->addWidget(lvAnexo);
  return caixa;
}

QWidget* TfEmail::CriarBotoes() {
  auto* painel = nomear(new QWidget, "Panel1", QStringLiteral("Botões"));
  // 41 pixels hold the 35-pixel buttons and the layout's 3-pixel top and bottom margins.
  painel->setFixedHeight(41);
  // Off unless the clerk asks: support asks for it when something went wrong.
  chkAnexarDiario = nomear(new QCheckBox(QStringLiteral("Anexar registro de diagnóstico")),
                           "chkAnexarDiario", QStringLiteral("Anexar registro de diagnóstico"));
  btnEnviar =
      nomear(new QPushButton(QStringLiteral("Enviar")), "btnEnviar", QStringLiteral("Enviar"));
  btnEnviar->setFixedSize(85, 35);
  btnCancelar = nomear(new QPushButton(QStringLiteral("Cancelar")), "btnCancelar",
                       QStringLiteral("Cancelar"));
  btnCancelar->setFixedSize(75, 35);
  // Enter in the recipients box must not send by surprise.
  btnEnviar->setAutoDefault(false);
  btnCancelar->setAutoDefault(false);
  auto* layout = new QHBoxLayout(painel);
  layout->setContentsMargins(6, 3, 3, 3);
  layout->addWidget(chkAnexarDiario);
  layout->addStretch();
  layout->addWidget(btnEnviar);
  layout->addWidget(btnCancelar);
  return painel;
}

void TfEmail::btnEnviarClick() {
  // The body always leaves with a trailing newline appended to whatever was typed.
  mmCorpo->setPlainText(mmCorpo->toPlainText() + u'\n');
  accept();
}

void TfEmail::AdicionarAnexoClick() {
  const QString caminho = FDialogos.abrirArquivo(QStringLiteral("Selecione o Arquivo"),
                                                 FPastaAnexos, FiltroDialogo(FiltroAnexos));
  if (caminho.isEmpty()) return;
  const qint64 tamanho = TamanhoArquivoLocal(caminho);
  // The limit itself passes: 10,240,000 bytes is accepted, 10,240,001 is refused with the error
  // box and no row is added.
  if (tamanho > TamanhoMaximoAnexo) {
    FDialogos.mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                       QStringLiteral("Arquivo inválido, tamanho ultrapassou 10MB"));
    return;
  }
  // The new row goes at the end, so its index equals the index the path gets in FlistaAnexos.
  const int linha = lvAnexo->rowCount();
  lvAnexo->insertRow(linha);
  AdicionarAnexo(linha, caminho, tamanho);
}

void TfEmail::AdicionarAnexo(int linha, const QString& caminho, qint64 tamanho) {
  // The full path goes in column 0 and the formatted size in column 1. The table owns both items.
  lvAnexo->setItem(linha, 0, new QTableWidgetItem(caminho));
  auto* itemTamanho = new QTableWidgetItem(TFormatoListagem().tamanho(tamanho));
  itemTamanho->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lvAnexo->setItem(linha, 1, itemTamanho);
  // The path is appended in step with the row, which keeps table and list matched.
  FlistaAnexos << caminho;
}

void TfEmail::RemoverAnexoClick() {
  const QList<QTableWidgetSelectionRange> selecao = lvAnexo->selectedRanges();
  if (selecao.isEmpty()) return;
  // With single selection, the first range's top row is the selected row.
  const int linha = selecao.first().topRow();
  lvAnexo->removeRow(linha);
  // The same index is removed from the list, so the rows after it still match their paths.
  FlistaAnexos.removeAt(linha);
}
