#include "app/principal.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include "app/dialogos_qt.h"
#include "app/lista_arquivos.h"
#include "app/paginas_base_corrompida.h"
#include "app/paginas_configuracao.h"
#include "app/painel_progresso.h"
#include "support/excecoes.h"
#include "support/versao.h"
#include "transfer/armazenamento_ftp.h"

TfPrincipal::TfPrincipal(std::unique_ptr<IDialogos> dialogos, QWidget* pai)
    : QMainWindow(pai),
      FDialogos(dialogos ? std::move(dialogos)
                         : std::make_unique<TDialogosQt>(this, [this](std::exception_ptr erro) {
                             ApplicationEvents1Exception(std::move(erro));
                           })) {
  setObjectName(QStringLiteral("TfPrincipal"));
  CriarControles();
  LigarEventos();
  UsarArmazenamento(std::make_shared<TArmazenamentoFTP>(this));
  Guardar([this] { FormCreate(); });
}

TfPrincipal::~TfPrincipal() = default;

void TfPrincipal::FormCreate() {
  setAcceptDrops(true);
  TVersao::SetFase(TVersaoFase::RELEASE);
  setWindowTitle(TituloAplicacao() + QLatin1Char(' ') + TVersao::GetVersaoExe());
  PageControl1->tabBar()->hide();
  for (QPushButton* botao : {btnUpload, btnViewFiles, btnEnviarEmail}) botao->setEnabled(false);
  MostrarPagina(tsNenhum);
  IdentificarSistema();
}

void TfPrincipal::LigarEventos() {
  Ligar(btnConectar, &QPushButton::clicked, [this] { AbrirMenu(pmConexoes, btnConectar); });
  Ligar(btnEnviarEmail, &QPushButton::clicked,
        [this] { AbrirMenu(pmEnviarEmail, btnEnviarEmail); });
  Ligar(btnConfiguracoes, &QPushButton::clicked,
        [this] { AbrirMenu(pmConfiguracao, btnConfiguracoes); });
  Ligar(Splitter1, &QSplitter::splitterMoved, &TfPrincipal::Splitter1Moved);
  Ligar(PageControl1, &QTabWidget::currentChanged, &TfPrincipal::PageControl1Change);
  Ligar(pnlAguarde, &TPainelProgresso::cancelar, [this] { FCancelamentoPedido = true; });

  Ligar(mmFTPTamaskel, &QAction::triggered, &TfPrincipal::mmFTPTamaskelClick);
  Ligar(mmFTPExterno, &QAction::triggered, &TfPrincipal::mmFTPExternoClick);
  Ligar(mmCloud, &QAction::triggered, &TfPrincipal::mmCloudClick);
  Ligar(tsCloud->btnTestarCloud, &QPushButton::clicked, &TfPrincipal::btnTestarCloudClick);
  Ligar(tsCloud->SpeedButton1, &QPushButton::clicked, &TfPrincipal::SpeedButton1Click);
  Ligar(tsCloud->SpeedButton2, &QPushButton::clicked, &TfPrincipal::SpeedButton1Click);
  Ligar(btnViewFiles, &QPushButton::clicked, &TfPrincipal::AbrirPastaCliente);
  Ligar(btnUpload, &QPushButton::clicked, &TfPrincipal::btnUploadClick);

  Ligar(tsArquivos->btnRefresh, &QPushButton::clicked, &TfPrincipal::AtualizarLista);
  Ligar(tsArquivos->miAtualizar, &QAction::triggered, &TfPrincipal::AtualizarLista);
  Ligar(tsArquivos->btnDownloadSelected, &QPushButton::clicked,
        &TfPrincipal::btnDownloadSelectedClick);
  Ligar(tsArquivos->miBaixarSelecionado, &QAction::triggered,
        &TfPrincipal::btnDownloadSelectedClick);
  Ligar(tsArquivos->btnDelete, &QPushButton::clicked, &TfPrincipal::btnDeleteClick);
  Ligar(tsArquivos->miDeletar, &QAction::triggered, &TfPrincipal::btnDeleteClick);
  Ligar(tsArquivos->miCopiarLink, &QAction::triggered, &TfPrincipal::miCopiarLinkClick);
  Ligar(tsDownloadCorrompida->btnDownloadFinal, &QPushButton::clicked,
        &TfPrincipal::btnDownloadFinalClick);

  Ligar(mmGerenciador, &QAction::triggered, [this] { EnviarLink(TModoEnvio::GerenciadorEmail); });
  Ligar(mmAreaTransferencia, &QAction::triggered,
        [this] { EnviarLink(TModoEnvio::AreaTransferencia); });
  Ligar(mmEmailDireto, &QAction::triggered, [this] { EnviarLink(TModoEnvio::EmailDireto); });

  LigarPaginaConfiguracao(tsFTPExterno, mmConfigFTPExterno);
  LigarPaginaConfiguracao(tsCloud, mmConfigCloud);
  LigarPaginaConfiguracao(tsOutrasOpcoes, mmOutrasOpcoes);
}

// The menu item opens the page; both of its buttons close it, "Salvar" once the section is saved.
void TfPrincipal::LigarPaginaConfiguracao(TPaginaConfiguracao* pagina, QAction* item) {
  Ligar(item, &QAction::triggered, [this, pagina] { MostrarPagina(pagina); });
  Ligar(pagina->botaoSalvar(), &QPushButton::clicked, [this, pagina] { SalvarPagina(*pagina); });
  Ligar(pagina->botaoFechar(), &QPushButton::clicked, [this] { MostrarPagina(tsNenhum); });
}

void TfPrincipal::SalvarPagina(const TPaginaConfiguracao& pagina) {
  pagina.salvar();
  MostrarPagina(tsNenhum);
}

void TfPrincipal::MostrarPagina(QWidget* pagina) {
  PageControl1->setCurrentWidget(pagina);
}

// A settings page shows its section as the file holds it now.
void TfPrincipal::PageControl1Change() {
  if (auto* pagina = qobject_cast<TPaginaConfiguracao*>(PageControl1->currentWidget()))
    pagina->carregar();
}

void TfPrincipal::ApplicationEvents1Exception(std::exception_ptr erro) noexcept {
  try {
    try {
      std::rethrow_exception(std::move(erro));
    } catch (const EUserWarning& e) {
      FDialogos->mensagem(TTipoMensagem::Aviso, QStringLiteral("Atenção"), e.mensagem());
    } catch (const EUserException& e) {
      FDialogos->mensagem(TTipoMensagem::Erro, QStringLiteral("Erro"), e.mensagem());
    } catch (const EFTPCancelado&) {
      Verbose(QStringLiteral("Transferência cancelada"));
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

void TfPrincipal::Splitter1Moved() {
  if (FSplitterTag != 0) return;
  FSplitterTag = 1;
  // Grow the window by what the log took, so the pages keep their size.
  const QList<int> tamanhos = Splitter1->sizes();
  resize(width(), height() + tamanhos[1]);
  Splitter1->setSizes({tamanhos[0] + tamanhos[1], tamanhos[1]});
}
