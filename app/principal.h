#pragma once

#include <QMainWindow>
#include <exception>
#include <memory>

#include "app/conector_ftp.h"
#include "app/dialogos.h"
#include "identity/sessao_cliente.h"
#include "transfer/armazenamento_remoto.h"
#include "transfer/eventos_ftp.h"

class ITamaskelConexao;
class IZEVCloudFNC;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class TListaArquivos;
class TLogStatus;
class TPaginaCloud;
class TPaginaConfiguracao;
class TPaginaDownloadCorrompida;
class TPaginaFTPExterno;
class TPaginaOutrasOpcoes;
class TPaginaUploadCorrompida;
class TPainelProgresso;

// The program's one window. It composes the parts that own their state (the file list, the
// settings pages, the corrupted-database pages, the busy panel, the status log) and works on the
// client folder through one remote storage, whichever kind it is.
class TfPrincipal : public QMainWindow, public IEventoStatusFTP, public IEventosTrabalhoFTP {
  Q_OBJECT

 public:
  explicit TfPrincipal(std::unique_ptr<IDialogos> dialogos = nullptr, QWidget* pai = nullptr);
  ~TfPrincipal() override;

  // Where every exception that a handler lets escape ends: user errors in a box, the rest in
  // the status log.
  void ApplicationEvents1Exception(std::exception_ptr erro) noexcept;

  // Runs a handler so that no exception unwinds through Qt's event loop.
  template <typename Acao>
  void Guardar(Acao&& acao) noexcept {
    try {
      acao();
    } catch (...) {
      ApplicationEvents1Exception(std::current_exception());
    }
  }

  // The storage's status texts go to the log; its work events drive the busy panel.
  void IdFTP1Status(int codigo, const QString& texto) override;
  void IdFTP1WorkBegin(TWorkMode modo, qint64 esperado) override;
  void IdFTP1Work(TWorkMode modo, qint64 contagem) override;
  void IdFTP1WorkEnd(TWorkMode modo) override;

  // Where a file dropped on the window goes; several paths are refused.
  void WMDropFiles(const QStringList& arquivos);

  // Reads the client's identity on first need of the client folder; any failure switches to
  // corrupted-database mode. Never raises.
  void CarregarDadosCliente() noexcept;
  const QString& Diretorio() const { return FSessao.pasta; }
  bool BaseCorrompida() const { return FSessao.baseCorrompida; }

  // Brackets a transfer or a connect: the transfer controls stay locked while it lives and are
  // unlocked on every path out, errors included; the busy panel then says how it ended.
  class TTransferenciaEmCurso {
   public:
    TTransferenciaEmCurso(TfPrincipal& janela, const QString& mensagem, qint64 total);
    ~TTransferenciaEmCurso();
    TTransferenciaEmCurso(const TTransferenciaEmCurso&) = delete;
    TTransferenciaEmCurso& operator=(const TTransferenciaEmCurso&) = delete;

   private:
    TfPrincipal& FJanela;
    int FExcecoes;  // exceptions in flight when it began; more at the end means a failure
  };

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
  template <typename Emissor, typename Sinal>
  void Ligar(Emissor* emissor, Sinal sinal, void (TfPrincipal::*metodo)()) {
    Ligar(emissor, sinal, [this, metodo] { (this->*metodo)(); });
  }

  // Layout: principal_layout.cpp.
  void CriarControles();
  QWidget* CriarBarraSuperior();
  QWidget* CriarBarraInferior();
  void CriarMenus();
  QPushButton* CriarBotaoBarra(const char* nome, const QString& texto);

  // principal.cpp
  void FormCreate();
  void LigarEventos();
  void LigarPaginaConfiguracao(TPaginaConfiguracao* pagina, QAction* item);
  void AbrirMenu(QMenu* menu, QPushButton* botao);
  void Splitter1Moved();
  void MostrarPagina(QWidget* pagina);
  void PageControl1Change();
  void SalvarPagina(const TPaginaConfiguracao& pagina);

  // Status log and progress: principal_progresso.cpp.
  void Verbose(const QString& texto);
  void IniciarProgresso(const QString& mensagem, qint64 total);
  void FinalizarProgresso(bool falhou = false);
  // Lets the window paint and answer during network waits; false once "Cancelar" was pressed.
  bool EsperarRede();
  // A transfer inside the bracket; its failure reaches the user in a box with the reason.
  template <typename Acao>
  void Transferir(qint64 total, Acao&& acao);

  // Client identity: principal_identidade.cpp.
  void IdentificarSistema();
  void EntrarModoBaseCorrompida(const QString& motivo);

  // Connecting: principal_conexao.cpp.
  void FormClose();
  void mmFTPTamaskelClick();
  void mmFTPExternoClick();
  void ConectarFTP(const TDadosFTP& dados, TOrigemFTP origem);
  void UsarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> armazenamento);

  // Cloud drives: principal_cloud.cpp.
  void mmCloudClick();
  void ConectarCloud(const TDadosCloud& dados);
  // The drive of that kind with the key, secret and port given; connected, or none when the
  // user gave up or the browser did not come back in time.
  std::shared_ptr<IZEVCloudFNC> ConectarDrive(const TDadosCloud& dados);
  void btnTestarCloudClick();
  void SpeedButton1Click();
  void BaixarArquivoHTTP(const QString& endereco, const QString& caminho);

  // Client folder and listing: principal_pasta.cpp.
  void AbrirPastaCliente();
  void CriarPastaCliente();
  void AtualizarLista();

  // Transfers: principal_transferencia.cpp.
  void btnUploadClick();
  bool ArquivoAceito(const QString& caminho);
  bool EnviarArquivoCliente(const QString& caminho);
  void EnviarBaseCorrompida(const QString& caminho);
  QString NomeUnicoBaseCorrompida(const QString& caminho);
  void btnDownloadSelectedClick();
  void btnDownloadFinalClick();
  void BaixarArquivo(const QString& nome);
  bool ConfirmarSubstituicaoLocal(const QString& caminho);
  void btnDeleteClick();

  // Sharing: principal_compartilhamento.cpp.
  enum class TModoEnvio { GerenciadorEmail, AreaTransferencia, EmailDireto };
  QString EncurtarURL(const QString& link) const;
  void miCopiarLinkClick();
  QString ArquivoCompartilhado() const;
  void EnviarLink(TModoEnvio modo);
  void EnviarEmailDireto(const QString& assunto, const QStringList& linhas);

  std::unique_ptr<IDialogos> FDialogos;
  // The FTP server or cloud drive of the current session; a storage that never connected before
  // the first one.
  std::shared_ptr<IArmazenamentoRemoto> FArmazenamento;
  std::shared_ptr<ITamaskelConexao> Fsistema;
  TSessaoCliente FSessao;
  QString FExtensaoFiltro;
  QString FNomeExtensao;
  // 1 once the first splitter move revealed the log and grew the window.
  int FSplitterTag = 0;
  // "Cancelar" was pressed during the operation under way.
  bool FCancelamentoPedido = false;

  // Controls and parts, owned by the window; their object names are the ones the user, the tests
  // and assistive technology know.
  QLabel* imgAguarde = nullptr;
  TPainelProgresso* pnlAguarde = nullptr;
  QPushButton* btnConectar = nullptr;
  QPushButton* btnViewFiles = nullptr;
  QPushButton* btnUpload = nullptr;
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
};
