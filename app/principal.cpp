#include "app/principal.h"

#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

#include "support/excecoes.h"
#include "support/versao.h"

TfPrincipal::TfPrincipal(std::unique_ptr<IDialogos> dialogos, QWidget* pai)
    : QMainWindow(pai),
      FDialogos(dialogos ? std::move(dialogos)
                         : std::make_unique<TDialogosQt>(this,
                                                         [this](std::exception_ptr erro) {
                                                           ApplicationEvents1Exception(erro);
                                                         })),
      IdFTP1(std::make_unique<TClienteFTP>()) {
  setObjectName(QStringLiteral("TfPrincipal"));
  IdFTP1->setEventoStatus(this);
  CriarControles();
  LigarEventos();
  Guardar([this] { FormCreate(); });
}

TfPrincipal::~TfPrincipal() = default;

void TfPrincipal::FormCreate() {
  setAcceptDrops(true);
  TVersao::SetFase(TVersaoFase::RELEASE);
  setWindowTitle(TituloAplicacao() + QLatin1Char(' ') + TVersao::GetVersaoExe());
  PageControl1->tabBar()->hide();
  for (QPushButton* botao : {btnUpload, btnViewFiles, btnEnviarEmail}) botao->setEnabled(false);
  PageControl1->setCurrentWidget(tsNenhum);
  IdentificarSistema();
}

void TfPrincipal::LigarEventos() {
  Ligar(btnConectar, &QPushButton::clicked, &TfPrincipal::btnConectarClick);
  Ligar(btnEnviarEmail, &QPushButton::clicked, &TfPrincipal::btnEnviarEmailClick);
  Ligar(btnConfiguracoes, &QPushButton::clicked, &TfPrincipal::btnConfiguracoesClick);
  Ligar(Splitter1, &QSplitter::splitterMoved, &TfPrincipal::Splitter1Moved);
  Ligar(ListView1, &QTableWidget::itemSelectionChanged, &TfPrincipal::ListView1SelectItem);
  connect(ListView1, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& ponto) { Guardar([&] { ListView1ContextPopup(ponto); }); });

  Ligar(mmFTPTamaskel, &QAction::triggered, &TfPrincipal::mmFTPTamaskelClick);
  Ligar(mmFTPExterno, &QAction::triggered, &TfPrincipal::mmFTPExternoClick);
  Ligar(btnViewFiles, &QPushButton::clicked, &TfPrincipal::AbrirPastaCliente);
  Ligar(btnRefresh, &QPushButton::clicked, [this] { AtualizarLista(FIsCloud); });
  Ligar(miAtualizar, &QAction::triggered, [this] { AtualizarLista(FIsCloud); });
  Ligar(btnUpload, &QPushButton::clicked, &TfPrincipal::btnUploadClick);
  Ligar(btnDownloadSelected, &QPushButton::clicked, &TfPrincipal::btnDownloadSelectedClick);
  Ligar(miBaixarSelecionado, &QAction::triggered, &TfPrincipal::btnDownloadSelectedClick);
  Ligar(btnDownloadFinal, &QPushButton::clicked, &TfPrincipal::btnDownloadFinalClick);
  Ligar(btnDelete, &QPushButton::clicked, &TfPrincipal::btnDeleteClick);
  Ligar(miDeletar, &QAction::triggered, &TfPrincipal::btnDeleteClick);
  Ligar(miCopiarLink, &QAction::triggered, &TfPrincipal::miCopiarLinkClick);
  Ligar(mmGerenciador, &QAction::triggered, &TfPrincipal::mmGerenciadorClick);
  Ligar(mmAreaTransferencia, &QAction::triggered, &TfPrincipal::mmAreaTransferenciaClick);
  Ligar(mmEmailDireto, &QAction::triggered, &TfPrincipal::mmEmailDiretoClick);

  Ligar(PageControl1, &QTabWidget::currentChanged, &TfPrincipal::PageControl1Change);
  Ligar(mmConfigFTPExterno, &QAction::triggered, &TfPrincipal::mmConfigFTPExternoClick);
  Ligar(mmConfigCloud, &QAction::triggered, &TfPrincipal::mmConfigCloudClick);
  Ligar(mmOutrasOpcoes, &QAction::triggered, &TfPrincipal::mmOutrasOpcoesClick);
  Ligar(cbTipoCloud, &QComboBox::activated, &TfPrincipal::cbTipoCloudClick);
  Ligar(btnSalvar, &QPushButton::clicked, &TfPrincipal::btnSalvarClick);
  Ligar(BitBtn1, &QPushButton::clicked, &TfPrincipal::BitBtn1Click);
  Ligar(BitBtn3, &QPushButton::clicked, &TfPrincipal::BitBtn3Click);
  for (QPushButton* fechar : {btnFechar, BitBtn2, BitBtn4})
    Ligar(fechar, &QPushButton::clicked, &TfPrincipal::btnFecharClick);
}

void TfPrincipal::ApplicationEvents1Exception(std::exception_ptr erro) noexcept {
  try {
    try {
      std::rethrow_exception(std::move(erro));
    } catch (const EUserWarning& e) {
      FDialogos->mensagem(TTipoMensagem::Aviso, QStringLiteral("Atenção"), e.mensagem());
    } catch (const EUserException& e) {
      FDialogos->mensagem(TTipoMensagem::Erro, QStringLiteral("Erro"), e.mensagem());
    } catch (const Exception& e) {
      Verbose(e.mensagem());
    } catch (const std::exception& e) {
      Verbose(QString::fromLocal8Bit(e.what()));
    } catch (...) {
      Verbose(QStringLiteral("Erro inesperado"));
    }
  } catch (...) {
    // Nothing may leave the handler; an error of the handler itself has nowhere else to go.
    qWarning("Erro ao tratar uma exceção");
  }
}

void TfPrincipal::AbrirMenu(QMenu* menu, QPushButton* botao) {
  menu->popup(botao->mapToGlobal(QPoint(0, botao->height())));
}

void TfPrincipal::btnConectarClick() {
  AbrirMenu(pmConexoes, btnConectar);
}

void TfPrincipal::btnEnviarEmailClick() {
  AbrirMenu(pmEnviarEmail, btnEnviarEmail);
}

void TfPrincipal::btnConfiguracoesClick() {
  AbrirMenu(pmConfiguracao, btnConfiguracoes);
}

void TfPrincipal::Splitter1Moved() {
  if (FSplitterTag != 0) return;
  FSplitterTag = 1;
  // Grow the window by what the log took, so the pages keep their size.
  const QList<int> tamanhos = Splitter1->sizes();
  resize(width(), height() + tamanhos[1]);
  Splitter1->setSizes({tamanhos[0] + tamanhos[1], tamanhos[1]});
}

void TfPrincipal::ListView1ContextPopup(const QPoint& ponto) {
  pmBotDireito->popup(ListView1->viewport()->mapToGlobal(ponto));
}

bool TfPrincipal::LinhaSelecionada() const {
  return !ListView1->selectedItems().isEmpty();
}

void TfPrincipal::ListView1SelectItem() {
  const bool selecionada = LinhaSelecionada();
  btnDelete->setEnabled(selecionada);
  btnDownloadSelected->setEnabled(selecionada);
}
