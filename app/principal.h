#pragma once

#include <QMainWindow>
#include <exception>
#include <memory>

#include "controller/controlador.h"
#include "controller/dialogos.h"

class QAction;
class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TEsperaAutorizacao;
class TListaArquivos;
class TLogStatus;
class TPaginaCloud;
class TPaginaConfiguracao;
class TPaginaDownloadCorrompida;
class TPaginaEnvioAutomatico;
class TPaginaFTPExterno;
class TPaginaOutrasOpcoes;
class TPaginaUploadCorrompida;
class TPainelProgresso;

// The program's one window. It composes the parts that own their state (the file list, the
// settings pages, the corrupted-database pages, the busy panel, the status log), hands every
// action to the controller and shows what the controller reports. It only shows and asks: the
// work runs as the controller's jobs.
class TfPrincipal : public QMainWindow {
  Q_OBJECT

 public:
  // `instalacao`: the program's own (made by `main`) or a test's.
  explicit TfPrincipal(const TInstalacao& instalacao, std::unique_ptr<IDialogos> dialogos = nullptr,
                       QWidget* pai = nullptr);
  ~TfPrincipal() override;

  // Where every exception that a handler lets escape ends: user errors in a box, a cancel and the
  // rest in the status log.
  void ApplicationEvents1Exception(const std::exception_ptr& erro) noexcept;

  // Runs a handler so that no exception unwinds through Qt's event loop.
  template <typename Acao>
  void Guardar(Acao&& acao) noexcept {
    try {
      acao();
    } catch (...) {
      ApplicationEvents1Exception(std::current_exception());
    }
  }

  // Where a file dropped on the window goes; several paths are refused.
  void WMDropFiles(const QStringList& arquivos);

  TControlador& controlador() { return *FControlador; }

  // How long closing waits for the job in flight to end.
  static constexpr int EsperaFechamentoMs = 2000;

 protected:
  void closeEvent(QCloseEvent* evento) override;
  void dragEnterEvent(QDragEnterEvent* evento) override;
  void dropEvent(QDropEvent* evento) override;

 private:
  // Connects a signal to a handler that runs inside the guard; the signal's arguments are not
  // passed on.
  template <typename Emissor, typename Sinal, typename Acao>
  void Ligar(Emissor* emissor, Sinal sinal, Acao acao) {
    connect(emissor, sinal, this, [this, acao](auto&&...) { this->Guardar(acao); });
  }

  // Layout: principal_layout.cpp.
  void CriarControles();
  QWidget* CriarBarraSuperior();
  QWidget* CriarBarraInferior();
  void CriarMenus();
  QPushButton* CriarBotaoBarra(const char* nome, const QString& texto);

  // principal.cpp
  void FormCreate();
  void AvisarEnvioAutomatico();
  void LigarEventos();
  void LigarPaginaConfiguracao(TPaginaConfiguracao* pagina, QAction* item);
  void AbrirMenu(QMenu* menu, QPushButton* botao);
  void Splitter1Moved();
  void MostrarPagina(QWidget* pagina);
  void PageControl1Change();
  void SalvarPagina(const TPaginaConfiguracao& pagina);
  // The row of the file list, or the name of the last corrupted-database upload.
  QString ArquivoCompartilhado() const;
  // The one place that decides which controls are enabled, from the controller's state.
  void AtualizarControles();

  // What the controller reports: principal_trabalho.cpp.
  void LigarControlador();
  // The file asked for here, then the upload; where to save it, then the download.
  void EnviarArquivo();
  void BaixarArquivo(const QString& nome);
  void Verbose(const QString& texto);
  void TrabalhoIniciado(const QString& descricao);
  void TransferenciaIniciada(TSentido sentido, qint64 total);
  void TrabalhoTerminado(TFimTrabalho fim);
  void EntrarModoBaseCorrompida();
  void MostrarListagem(const QList<TItemRemoto>& itens);
  void MostrarEnvioBaseCorrompida(const QString& nome);

  std::unique_ptr<IDialogos> FDialogos;
  std::unique_ptr<TEsperaAutorizacao> FEsperaAutorizacao;
  std::unique_ptr<TControlador> FControlador;
  // 1 once the first splitter move revealed the log and grew the window.
  int FSplitterTag = 0;
  // The busy panel shows the job in flight (jobs without a description run unseen).
  bool FPainelNoTrabalho = false;
  bool FTransferenciaNoTrabalho = false;
  bool FFechando = false;
  bool FPodeFechar = false;

  // Controls and parts, owned by the window; their object names are the ones the user, the tests
  // and assistive technology know.
  QLabel* imgAguarde = nullptr;
  TPainelProgresso* pnlAguarde = nullptr;
  QPushButton* btnConectar = nullptr;
  QPushButton* btnViewFiles = nullptr;
  QPushButton* btnUpload = nullptr;
  QCheckBox* cbCompactar = nullptr;
  QPushButton* btnEnviarEmail = nullptr;
  QLabel* pnlCliente = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  TLogStatus* memoLog = nullptr;
  QPushButton* btnConfiguracoes = nullptr;

  TListaArquivos* tsArquivos = nullptr;
  TPaginaDownloadCorrompida* tsDownloadCorrompida = nullptr;
  TPaginaUploadCorrompida* tsUploadCorrompida = nullptr;
  QWidget* tsNenhum = nullptr;
  TPaginaFTPExterno* tsFTPExterno = nullptr;
  TPaginaCloud* tsCloud = nullptr;
  TPaginaOutrasOpcoes* tsOutrasOpcoes = nullptr;
  TPaginaEnvioAutomatico* tsEnvioAutomatico = nullptr;

  QMenu* pmConexoes = nullptr;
  QMenu* pmEnviarEmail = nullptr;
  QMenu* pmConfiguracao = nullptr;
  QAction* mmFTPTamaskel = nullptr;
  QAction* mmFTPExterno = nullptr;
  QAction* mmCloud = nullptr;
  QAction* mmGerenciador = nullptr;
  QAction* mmAreaTransferencia = nullptr;
  QAction* mmEmailDireto = nullptr;
  QAction* mmConfigFTPExterno = nullptr;
  QAction* mmConfigCloud = nullptr;
  QAction* mmOutrasOpcoes = nullptr;
  QAction* mmEnvioAutomatico = nullptr;
};
