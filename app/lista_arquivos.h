#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QWidget>
#include <optional>

#include "storage/armazenamento_remoto.h"
#include "support/formato_listagem.h"

class QAction;
class QMenu;
class QPushButton;
class QTableView;

// The client folder's entries as the list shows them: name, size, date. A row's size and date
// are formatted the first time it is shown and kept, with the regional format read once per
// refresh: a big folder shows only a screenful of its rows.
class TModeloArquivos : public QAbstractTableModel {
  Q_OBJECT

 public:
  void preencher(QList<TItemRemoto> itens);
  void limpar() { preencher({}); }
  const TItemRemoto& item(int linha) const { return FItens.at(linha).item; }
  // The row of that name; -1 when there is none.
  int linhaDe(const QString& nome) const;
  void remover(int linha);

  int rowCount(const QModelIndex& pai = QModelIndex()) const override;
  int columnCount(const QModelIndex& pai = QModelIndex()) const override;
  QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& indice) const override;
  QVariant headerData(int secao, Qt::Orientation orientacao,
                      int papel = Qt::DisplayRole) const override;

 private:
  struct TLinha {
    TItemRemoto item;
    mutable std::optional<QString> tamanho;
    mutable std::optional<QString> dataHora;
  };
  const QString& tamanhoDe(const TLinha& linha) const;
  const QString& dataHoraDe(const TLinha& linha) const;

  QList<TLinha> FItens;
  std::optional<TFormatoListagem> FFormato;
};

// The page of the client folder: its list with the buttons above it and the list's context menu.
// Its buttons and menu items ask for their operations through the signals.
class TListaArquivos : public QWidget {
  Q_OBJECT

 public:
  TListaArquivos();

  void preencher(QList<TItemRemoto> itens);
  void limpar();
  int quantidade() const;

  // The selected row's entry. With none selected and a single row, that row is selected and
  // taken; otherwise EUserWarning "Selecione um arquivo".
  TItemRemoto VerificarSelecao();
  std::optional<TItemRemoto> selecionado() const;
  // The row of that name leaves the list.
  void remover(const QString& nome);

  // While a job runs the list and everything that starts work from it stay locked.
  void setOcupado(bool ocupado);

 signals:
  void atualizar();
  void baixar();
  void excluir();
  void copiarLink();

 private:
  void ListView1SelectItem();
  void ListView1ContextPopup(const QPoint& ponto);
  int linhaSelecionada() const;

  QPushButton* btnRefresh;
  QPushButton* btnDownloadSelected;
  QPushButton* btnDelete;
  QMenu* pmBotDireito;
  QAction* miAtualizar;
  QAction* miBaixarSelecionado;
  QAction* miDeletar;
  QAction* miCopiarLink;
  TModeloArquivos FModelo;
  QTableView* ListView1;
  bool FOcupado = false;
};
