/*
 * Shows a folder's remote files in a three-column table, with buttons and a right-click menu that
 * act on the one selected row. TModeloArquivos keeps the items and formats each row's size and
 * date text only when first shown. TListaArquivos holds that model, fills it with preencher,
 * removes a row by name, and finds the row to act on. ListView1SelectItem recomputes which
 * controls are enabled from the busy flag and the selection; it runs on each selection change, on
 * each fill and on each setOcupado call.
 */
#include "app/lista_arquivos.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <tuple>

#include "app/controles.h"
#include "storage/nome_remoto.h"
#include "support/excecoes.h"

namespace {

// Colunas is the number of columns, not a column, so the three real columns must stay 0, 1 and 2
// and come before it.
enum TColuna { Nome, Tamanho, DataHora, Colunas };

constexpr int LarguraTamanho = 100;
constexpr int LarguraDataHora = 120;

// The default branch serves Nome and any other value.
Qt::Alignment alinhamento(int coluna) {
  switch (coluna) {
    case Tamanho:
      return Qt::AlignRight | Qt::AlignVCenter;
    case DataHora:
      return Qt::AlignCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

}  // namespace

// Each fill creates a new formatter before the rows are rebuilt, and each row's cached texts start
// empty; the items are moved out of the list taken by value.
void TModeloArquivos::preencher(QList<TItemRemoto> itens) {
  beginResetModel();
  FFormato.emplace();
  FItens.clear();
  FItens.reserve(itens.size());
  for (TItemRemoto& item : itens) FItens.append({std::move(item), std::nullopt, std::nullopt});
  endResetModel();
}

// Formats the size on first request and keeps it in the row, so later repaints reuse the text; the
// const method can write it only because the cache field is mutable.
const QString& TModeloArquivos::tamanhoDe(const TLinha& linha) const {
  if (!linha.tamanho) linha.tamanho = FFormato->tamanho(linha.item.tamanho);
  return *linha.tamanho;
}

const QString& TModeloArquivos::dataHoraDe(const TLinha& linha) const {
  if (!linha.dataHora) linha.dataHora = FFormato->dataHora(linha.item.modificacao);
  return *linha.dataHora;
}

// Linear search that returns the first row with an equal name, or -1 when there is none.
int TModeloArquivos::linhaDe(const QString& nome) const {
  for (int linha = 0; linha < FItens.size(); ++linha)
    if (FItens.at(linha).item.nome == nome) return linha;
  return -1;
}

// linha must be an existing row; TListaArquivos::remover passes only a result of linhaDe that is
// not negative.
void TModeloArquivos::remover(int linha) {
  beginRemoveRows(QModelIndex(), linha, linha);
  FItens.removeAt(linha);
  endRemoveRows();
}

int TModeloArquivos::rowCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : static_cast<int>(FItens.size());
}

int TModeloArquivos::columnCount(const QModelIndex& pai) const {
  return pai.isValid() ? 0 : Colunas;
}

// Only the display and alignment roles are answered; the default branch serves the DataHora
// column.
QVariant TModeloArquivos::data(const QModelIndex& indice, int papel) const {
  if (!indice.isValid()) return {};
  if (papel == Qt::TextAlignmentRole) return QVariant::fromValue(alinhamento(indice.column()));
  if (papel != Qt::DisplayRole) return {};
  const TLinha& linha = FItens.at(indice.row());
  switch (indice.column()) {
    case Nome:
      return linha.item.nome;
    case Tamanho:
      return tamanhoDe(linha);
    default:
      return dataHoraDe(linha);
  }
}

// A row whose name the storage would refuse is shown, but cannot be chosen for an operation.
Qt::ItemFlags TModeloArquivos::flags(const QModelIndex& indice) const {
  // A refused row keeps its other flags, so it still shows normally but cannot enter the selection
  // that enables download and delete.
  const Qt::ItemFlags padrao = QAbstractTableModel::flags(indice);
  if (!indice.isValid() || NomeRemotoSeguro(FItens.at(indice.row()).item.nome)) return padrao;
  return padrao & ~Qt::ItemIsSelectable;
}

QVariant TModeloArquivos::headerData(int secao, Qt::Orientation orientacao, int papel) const {
  if (orientacao != Qt::Horizontal) return {};
  if (papel == Qt::TextAlignmentRole) return QVariant::fromValue(alinhamento(secao));
  if (papel != Qt::DisplayRole) return {};
  // Indexed directly by secao, which must be below Colunas.
  static const QString titulos[] = {QStringLiteral("Nome"), QStringLiteral("Tamanho"),
                                    QStringLiteral("Data/Hora")};
  return titulos[secao];
}

TListaArquivos::TListaArquivos()
    : btnRefresh(CriarBotao("btnRefresh", QStringLiteral("Atualizar"))),
      btnDownloadSelected(CriarBotao("btnDownloadSelected", QStringLiteral("Baixar Selecionado"))),
      btnDelete(CriarBotao("btnDelete", QStringLiteral("Excluir Selecionado"))),
      pmBotDireito(nomear(new QMenu(this), "pmBotDireito", QStringLiteral("Arquivo"))),
      miAtualizar(CriarItem(pmBotDireito, "miAtualizar", QStringLiteral("Atualizar"))),
      miBaixarSelecionado(CriarItem(pmBotDireito, "miBaixarSelecionado", QStringLiteral("Baixar"))),
      miDeletar(CriarItem(pmBotDireito, "miDeletar", QStringLiteral("Deletar"))),
      miCopiarLink(CriarItem(pmBotDireito, "miCopiarLink", QStringLiteral("Copiar Link"))),
      ListView1(nomear(new QTableView, "ListView1", QStringLiteral("Arquivos"))) {
  CriarPagina(this, "TabSheet1", QStringLiteral("Conectado no Banco"));
  // Download and delete stay off until ListView1SelectItem finds a selected row.
  btnDownloadSelected->setEnabled(false);
  btnDelete->setEnabled(false);
  auto* ferramentas = new QHBoxLayout;
  for (QPushButton* botao : {btnRefresh, btnDownloadSelected, btnDelete})
    ferramentas->addWidget(botao);
  ferramentas->addStretch();

  ListView1->setModel(&FModelo);
  QHeaderView* cabecalho = ListView1->horizontalHeader();
  cabecalho->setSectionResizeMode(Nome, QHeaderView::Stretch);
  cabecalho->setSectionResizeMode(Tamanho, QHeaderView::Fixed);
  cabecalho->setSectionResizeMode(DataHora, QHeaderView::Fixed);
  ListView1->setColumnWidth(Tamanho, LarguraTamanho);
  ListView1->setColumnWidth(DataHora, LarguraDataHora);
  // Rows of one height: a refresh of a big folder measures none of them.
  ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ListView1->verticalHeader()->hide();
  ListView1->setShowGrid(true);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The selection model belongs to the model set just above, so this connection must come after
  // setModel.
  connect(ListView1->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &TListaArquivos::ListView1SelectItem);
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          &TListaArquivos::ListView1ContextPopup);

  auto* aviso = nomear(new QLabel(QStringLiteral("Atenção: Os arquivos enviados ao FTP podem ser "
                                                 "excluídos a qualquer momento após o suporte.")),
                       "Label3");
  aviso->setForegroundRole(QPalette::Highlight);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(ferramentas);
  layout->addWidget(ListView1, 1);
  layout->addWidget(aviso);

  // Each tuple ties a button and a menu item to the same slot, so both start one operation;
  // copiarLink has only the menu item.
  for (auto [botao, item, sinal] :
       {std::tuple{btnRefresh, miAtualizar, &TListaArquivos::atualizar},
        std::tuple{btnDownloadSelected, miBaixarSelecionado, &TListaArquivos::baixar},
        std::tuple{btnDelete, miDeletar, &TListaArquivos::excluir}}) {
    connect(botao, &QPushButton::clicked, this, sinal);
    connect(item, &QAction::triggered, this, sinal);
  }
  connect(miCopiarLink, &QAction::triggered, this, &TListaArquivos::copiarLink);
}

// The reset empties the selection, so the enabled state is recomputed afterwards.
void TListaArquivos::preencher(QList<TItemRemoto> itens) {
  FModelo.preencher(std::move(itens));
  ListView1SelectItem();
}

void TListaArquivos::limpar() {
  preencher({});
}

int TListaArquivos::quantidade() const {
  return FModelo.rowCount();
}

// With single selection, the first selected row is the only one; -1 means nothing is chosen.
int TListaArquivos::linhaSelecionada() const {
  const QModelIndexList linhas = ListView1->selectionModel()->selectedRows();
  return linhas.isEmpty() ? -1 : linhas.first().row();
}

std::optional<TItemRemoto> TListaArquivos::selecionado() const {
  const int linha = linhaSelecionada();
  if (linha < 0) return std::nullopt;
  return FModelo.item(linha);
}

// With nothing selected, a list of exactly one row selects and returns that row; for example, one
// listed file with no click returns row 0. Zero or several rows raise EUserWarning.
TItemRemoto TListaArquivos::VerificarSelecao() {
  if (const std::optional<TItemRemoto> item = selecionado()) return *item;
  if (quantidade() != 1) throw EUserWarning(QStringLiteral("Selecione um arquivo"));
  ListView1->selectRow(0);
  return FModelo.item(0);
}

// A name that is not listed is ignored.
void TListaArquivos::remover(const QString& nome) {
  const int linha = FModelo.linhaDe(nome);
  if (linha >= 0) FModelo.remover(linha);
}

void TListaArquivos::setOcupado(bool ocupado) {
  FOcupado = ocupado;
  ListView1SelectItem();
}

// While busy, refresh, the table and every menu item are off. Delete and download also need a
// selected row, while the menu items follow only the busy flag.
void TListaArquivos::ListView1SelectItem() {
  const bool selecionada = !FOcupado && linhaSelecionada() >= 0;
  for (QWidget* controle : std::initializer_list<QWidget*>{btnRefresh, ListView1})
    controle->setEnabled(!FOcupado);
  btnDelete->setEnabled(selecionada);
  btnDownloadSelected->setEnabled(selecionada);
  for (QAction* item : {miAtualizar, miBaixarSelecionado, miDeletar, miCopiarLink})
    item->setEnabled(!FOcupado);
}

// The point comes in viewport coordinates, so it is mapped from the viewport, not from the table.
void TListaArquivos::ListView1ContextPopup(const QPoint& ponto) {
  pmBotDireito->popup(ListView1->viewport()->mapToGlobal(ponto));
}
