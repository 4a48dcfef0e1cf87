#pragma once

#include <QMainWindow>
#include <exception>
#include <memory>

#include "app/dialogos.h"
#include "identity/catalogo.h"
#include "settings/configuracao.h"
#include "transfer/cliente_ftp.h"
#include "transfer/eventos_ftp.h"

class QAction;
class ITamaskelConexao;
class TFormatoListagem;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;

// The program's one window.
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

  void IdFTP1Status(int codigo, const QString& texto) override;
  void IdFTP1WorkBegin(TWorkMode modo, qint64 esperado) override;
  void IdFTP1Work(TWorkMode modo, qint64 contagem) override;
  void IdFTP1WorkEnd(TWorkMode modo) override;

  // Where a file dropped on the window goes; several paths are refused.
  void WMDropFiles(const QStringList& arquivos);

  // Reads the client's identity on first need of the client folder; any failure switches to
  // corrupted-database mode. Never raises.
  void CarregarDadosCliente() noexcept;
  const QString& Diretorio() const { return Fdirectory; }
  bool BaseCorrompida() const { return FbaseCorrompida; }

  // Brackets a transfer: the transfer controls stay locked while it lives and are unlocked on
  // every path out, errors included.
  class TTransferenciaEmCurso {
   public:
    TTransferenciaEmCurso(TfPrincipal& janela, const QString& mensagem, qint64 total);
    ~TTransferenciaEmCurso();
    TTransferenciaEmCurso(const TTransferenciaEmCurso&) = delete;
    TTransferenciaEmCurso& operator=(const TTransferenciaEmCurso&) = delete;

   private:
    TfPrincipal& FJanela;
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
  QWidget* CriarPaginaArquivos();
  QWidget* CriarPaginaDownloadCorrompida();
  QWidget* CriarPaginaUploadCorrompida();
  QWidget* CriarPaginaFTPExterno();
  QWidget* CriarPaginaCloud();
  QWidget* CriarPaginaOutrasOpcoes();
  void CriarMenus();
  QAction* CriarItem(QMenu* menu, const char* nome, const QString& texto);
  QPushButton* CriarBotaoBarra(const char* nome, const QString& texto);
  QLineEdit* CriarCampo(const char* nome);
  QWidget* CriarBotoesPagina(QPushButton* salvar, QPushButton* fechar);

  // principal.cpp
  void FormCreate();
  void LigarEventos();
  void AbrirMenu(QMenu* menu, QPushButton* botao);
  void btnConectarClick();
  void btnEnviarEmailClick();
  void btnConfiguracoesClick();
  void Splitter1Moved();
  void ListView1SelectItem();
  void ListView1ContextPopup(const QPoint& ponto);
  bool LinhaSelecionada() const;

  // Status log and progress: principal_progresso.cpp.
  void Verbose(const QString& texto);
  void IniciarProgresso(const QString& mensagem, qint64 total);
  void FinalizarProgresso();

  // Settings pages: principal_configuracao.cpp.
  void LerConfiguracaoFTP(TDadosFTP& dados) const;
  void LerConfiguracaoCloud(TDadosCloud& dados) const;
  void LerOutrasOpcoes(QString& extensao) const;
  void GravarConfiguracao(quint8 secao);
  void PageControl1Change();
  void mmConfigFTPExternoClick();
  void mmConfigCloudClick();
  void mmOutrasOpcoesClick();
  void tsFTPExternoShow();
  void tsCloudShow();
  void tsOutrasOpcoesShow();
  void cbTipoCloudClick();
  void btnSalvarClick();
  void BitBtn1Click();
  void BitBtn3Click();
  void btnFecharClick();

  // Client identity: principal_identidade.cpp.
  void IdentificarSistema();
  void EntrarModoBaseCorrompida(const QString& motivo);

  // FTP session: principal_ftp.cpp.
  enum class TOrigemFTP { Fabricante, Externo };
  void FormClose();
  void AtivarEventosTransferencia();
  void DesativarEventosTransferencia();
  void mmFTPTamaskelClick();
  void mmFTPExternoClick();
  void ConectarFTP(const TDadosFTP& dados, TOrigemFTP origem);
  void AbrirConexaoFTP(const TDadosFTP& dados, TOrigemFTP origem);
  void ConectarConfiando(const TConfiguracaoSessaoFTP& sessao, TOrigemFTP origem);
  TConfiguracaoSessaoFTP SessaoFTP(const TDadosFTP& dados, TOrigemFTP origem) const;
  QString GetEnderecoFTP() const;

  // Client folder and listing: principal_pasta.cpp.
  void AbrirPastaCliente();
  void CriarPastaCliente();
  void EntrarCriandoPasta(const QString& pasta);
  void AtualizarLista(bool isCloud);
  void PreencherItemFTP(const TEntradaFTP& entrada, int linha, const TFormatoListagem& formato);
  void VerificarSelecao();
  QString NomeSelecionado() const;

  // Transfers: principal_transferencia.cpp.
  void btnUploadClick();
  void MontarFiltroExtensao(const QString& extensao, QString& extensaoFiltro,
                            QString& nomeExtensao) const;
  bool EnviarArquivoCliente(const QString& caminho);
  void EnviarBaseCorrompida(const QString& caminho);
  QString NomeUnicoBaseCorrompida(const QString& caminho);
  bool ArquivoAceito(const QString& caminho);
  void btnDownloadSelectedClick();
  void btnDownloadFinalClick();
  void BaixarArquivoFTP(const QString& nome);
  bool ConfirmarSubstituicaoLocal(const QString& caminho);
  void btnDeleteClick();

  // Sharing: principal_compartilhamento.cpp.
  QString LinkDownload(const QString& arquivo) const;
  QString EncurtarURL(const QString& link) const;
  void miCopiarLinkClick();
  QString ArquivoCompartilhado() const;
  void EnviarLink(quint8 modo);
  void EnviarEmailDireto(const QString& assunto, const QStringList& linhas);
  void mmGerenciadorClick();
  void mmAreaTransferenciaClick();
  void mmEmailDiretoClick();

  std::unique_ptr<IDialogos> FDialogos;
  std::unique_ptr<TClienteFTP> IdFTP1;
  std::shared_ptr<ITamaskelConexao> Fsistema;
  QString Fdirectory;
  bool FbaseCorrompida = false;
  QString FsiglaTipoEntidade;
  QString Fcidade;
  QString Fuf;
  TTipoEntidade Ftipo = Outros;
  QString FnomeCidadeOriginal;
  QString FURL;
  bool FIsCloud = false;
  // The user refused the server's certificate: the retries of this connect do not ask again.
  bool FCertificadoRecusado = false;
  qint64 FTotal = 0;
  QString FExtensaoFiltro;
  QString FNomeExtensao;
  // 1 once the first splitter move revealed the log and grew the window.
  int FSplitterTag = 0;

  // Controls, owned by the window; named as the user and the tests know them.
  QLabel* imgAguarde = nullptr;
  QWidget* pnlAguarde = nullptr;
  QLabel* lbVerbose = nullptr;
  QProgressBar* pgbr = nullptr;
  QPushButton* btnConectar = nullptr;
  QPushButton* btnViewFiles = nullptr;
  QPushButton* btnUpload = nullptr;
  QPushButton* btnEnviarEmail = nullptr;
  QLabel* pnlCliente = nullptr;
  QSplitter* Splitter1 = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QPlainTextEdit* memoLog = nullptr;
  QPushButton* btnConfiguracoes = nullptr;

  QWidget* TabSheet1 = nullptr;
  QPushButton* btnRefresh = nullptr;
  QPushButton* btnDownloadSelected = nullptr;
  QPushButton* btnDelete = nullptr;
  QTableWidget* ListView1 = nullptr;
  QWidget* TabSheet2 = nullptr;
  QLineEdit* edtNomeArquivo = nullptr;
  QPushButton* btnDownloadFinal = nullptr;
  QWidget* TabSheet3 = nullptr;
  QLineEdit* edtUploadUniqueName = nullptr;
  QWidget* tsNenhum = nullptr;

  QWidget* tsFTPExterno = nullptr;
  QLineEdit* edtFTPServidor = nullptr;
  QLineEdit* edtFTPPorta = nullptr;
  QLineEdit* edtFTPUsuario = nullptr;
  QLineEdit* edtFTPSenha = nullptr;
  QLineEdit* edtFTPPasta = nullptr;
  QCheckBox* ckPassiveMode = nullptr;
  QPushButton* btnSalvar = nullptr;
  QPushButton* btnFechar = nullptr;

  QWidget* tsCloud = nullptr;
  QComboBox* cbTipoCloud = nullptr;
  QLineEdit* edtAPIKey = nullptr;
  QPushButton* SpeedButton1 = nullptr;
  QLineEdit* edtAPISecret = nullptr;
  QPushButton* SpeedButton2 = nullptr;
  QSpinBox* edtPortaCallBack = nullptr;
  QPushButton* btnTestarCloud = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;

  QWidget* tsOutrasOpcoes = nullptr;
  QLineEdit* edtExtensao = nullptr;
  QPushButton* BitBtn3 = nullptr;
  QPushButton* BitBtn4 = nullptr;

  QMenu* pmConexoes = nullptr;
  QMenu* pmEnviarEmail = nullptr;
  QMenu* pmConfiguracao = nullptr;
  QMenu* pmBotDireito = nullptr;
  QAction* mmFTPTamaskel = nullptr;
  QAction* mmFTPExterno = nullptr;
  QAction* miAtualizar = nullptr;
  QAction* miBaixarSelecionado = nullptr;
  QAction* miDeletar = nullptr;
  QAction* miCopiarLink = nullptr;
  QAction* mmGerenciador = nullptr;
  QAction* mmAreaTransferencia = nullptr;
  QAction* mmEmailDireto = nullptr;
  QAction* mmConfigFTPExterno = nullptr;
  QAction* mmConfigCloud = nullptr;
  QAction* mmOutrasOpcoes = nullptr;
};
