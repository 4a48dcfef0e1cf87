#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "controller/desfecho.h"
#include "controller/dialogos.h"
#include "controller/executor_trabalhos.h"
#include "identity/sessao_cliente.h"
#include "settings/configuracao.h"
#include "settings/instalacao.h"
#include "storage/armazenamento_remoto.h"

class IInteracaoAutorizacao;
class ITamaskelConexao;
class IZEVCloudFNC;
class TAutorizacaoNavegador;
struct TCodigoAutorizacao;
enum class TOrigemFTP;

// What the window shows of the controller, read on the window's thread.
struct TEstadoControlador {
  bool ocupado = false;         // a job (or a browser authorization) is under way
  bool sessaoIniciada = false;  // a storage was connected once
  bool pastaAberta = false;     // the client folder was opened (uploads and sharing may start)
  bool baseCorrompida = false;  // the client's database could not be read
  bool baseCorrompidaEnviada = false;  // an upload of the corrupted-database mode went
};

// How the job in flight ended, for the busy panel.
enum class TFimTrabalho { Concluido, Cancelado, Falhou };

// The program's use cases, without widgets: holds the storage in use (FTP server or cloud drive),
// the client's session record, the installed system, the job in flight and the busy state. Each
// use case is called on the window's thread with its inputs and returns at once: its network work
// runs as a job on the controller's one worker thread, and what it has to say comes back through
// the signals below (queued to the window's thread), the prompts (only real questions: replace?
// trust this key?) and, for a caller that gives one, its TRetorno with the typed result or the
// failure. While a job runs no other starts: a second ask is ignored (false; no retorno then).
// The window and the command line are its two callers.
class TControlador : public QObject {
  Q_OBJECT

 public:
  // Without `autorizacao` nobody can sign in to a drive in the browser (the command line): a drive
  // without stored tokens then fails with a message saying so.
  // `instalacao`: where the system, the deployment values and the user's settings are.
  TControlador(TInstalacao instalacao, IDialogos& dialogos, IInteracaoAutorizacao* autorizacao,
               QObject* pai = nullptr);
  ~TControlador() override;

  const TEstadoControlador& estado() const { return FEstado; }
  const TInstalacao& instalacao() const { return FInstalacao; }
  // Whether someone looks at the client folder's list (the window does): without, a connect or an
  // upload opens the folder and lists nothing, and only atualizarLista() lists it.
  void setListagemVisivel(bool visivel) { FListagemVisivel = visivel; }
  // Where files go is the caller's word (the command line): the user's own FTP server that fails
  // is a failure, never a reason to use the maker's.
  void setDestinoExplicito(bool explicito) { FDestinoExplicito = explicito; }
  // The host the storage in use sends files to, or its name ("Cloud") where it has none.
  QString destinoEmUso() const;
  // A system of the maker's was found beside the program (after identificarSistema).
  bool sistemaInstalado() const;
  // "FTP", "Cloud": how messages name the storage in use.
  QString nomeArmazenamento() const;

  // --- Use cases
  // Finds the installed system beside the program; run once at start.
  bool identificarSistema(TRetorno<TFeito> retorno = {});
  // Connecting opens the client folder.
  bool conectarFTPTamaskel(TRetorno<TFeito> retorno = {});
  bool conectarFTPExterno(TRetorno<TFeito> retorno = {});
  bool conectarCloud(TRetorno<TFeito> retorno = {});
  // Tests a drive's key from its settings page (saved or not); the storage in use stays.
  void testarCloud(const TDadosCloud& dados);
  // Fetches the cloud manual from the maker's web server and opens it.
  void abrirManualCloud();
  // "Ver arquivos": the client folder listed, or the corrupted-database page.
  void abrirPastaCliente();
  bool atualizarLista(TRetorno<QList<TItemRemoto>> retorno = {});
  // Checks the file and uploads it (under a unique name in corrupted-database mode).
  bool enviar(const TPedidoEnvio& pedido, TRetorno<TResultadoEnvio> retorno = {});
  // The scheduled upload, no questions asked: the file replaces one of its name unless the client
  // folder holds it already, of the same size and the same hash where the storage tells one (where
  // it does not, the last run sent this very file, checked, and it was not modified since); then
  // nothing moves (JaNoDestino). `compactar`: as a zip made on the way, which counts as there
  // when the folder holds its name and the last run sent this file unchanged since.
  // Only a Firebird backup or an archive takes the place of the last copy (ConferirBackupNoturno),
  // which stays as the newest of `geracoes` older copies.
  bool enviarSeNovo(const QString& caminho, bool compactar, int geracoes,
                    TRetorno<TResultadoEnvio> retorno = {});
  // Files dropped on the window.
  void soltarArquivos(const QStringList& arquivos);
  bool baixar(const TPedidoDownload& pedido, TRetorno<TResultadoDownload> retorno = {});
  void excluirArquivo(const QString& nome);
  void copiarLink(const QString& nome);
  enum class TModoEnvio { GerenciadorEmail, AreaTransferencia, EmailDireto };
  // The share message of the file (a listed one, or the last corrupted-database upload).
  void enviarLink(TModoEnvio modo, const QString& arquivo);

  // Stops the job in flight (none: nothing); no other job is touched.
  void cancelar();
  // Shutting down: cancels the job in flight; `aoTerminar` runs once no job runs any more (at
  // once when none does), or after `esperaMaximaMs` whatever the job does.
  void encerrar(int esperaMaximaMs, std::function<void()> aoTerminar);

  // Puts a storage in use as a connect would (the in-memory one in tests).
  void usarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> armazenamento);

 signals:
  void estadoMudou();
  // A line for the status log.
  void nota(const QString& texto);
  void trabalhoIniciado(const QString& descricao);
  void transferenciaIniciada(TSentido sentido, qint64 total);
  void transferenciaAvancou(qint64 feito);
  void transferenciaTerminada();
  void trabalhoTerminado(TFimTrabalho fim);
  // An error for the window's one handler.
  void falha(std::exception_ptr erro);

  void clienteIdentificado(const QString& descricao);  // "QMRT: PM de CIDADE/UF"
  void modoBaseCorrompida();
  void listagem(const QList<TItemRemoto>& itens);
  void listaLimpa();
  void arquivoExcluido(const QString& nome);
  // The corrupted-database pages: the one that asks for a name to download, the one that shows the
  // unique name an upload got.
  void pedirNomeBaseCorrompida();
  void baseCorrompidaEnviada(const QString& nome);

 private:
  using TAoTerminar = std::function<void(const std::exception_ptr& falha)>;
  // Starts a job unless one runs (false then). `aoTerminar` runs on the window's thread once it
  // ended and the controller took in what it changed; no failure when it went well.
  bool executar(const QString& descricao, TTrabalho::TExecucao execucao,
                TAoTerminar aoTerminar = {});
  // A job whose execution returns the use case's result (none: TFeito), handed to `retorno`.
  template <class R, class F>
  bool executarCom(const QString& descricao, F execucao, TRetorno<R> retorno);
  // A failure met between jobs: to the window's handler and to the use case's caller.
  void falharFora(const std::exception_ptr& erro, const TRetorno<TFeito>& retorno);
  void acompanhar(TTrabalho& trabalho, const QString& descricao, TAoTerminar aoTerminar);
  void trabalhoAcabou(const TTrabalho& trabalho, const std::exception_ptr& falha,
                      const TAoTerminar& aoTerminar);
  void mudarEstado(const std::function<void(TEstadoControlador&)>& mudanca);
  bool livre() const { return !FEstado.ocupado; }

  // The system beside the program, as its settings file describes it.
  std::shared_ptr<ITamaskelConexao> instalado() const;

  // --- Run inside jobs (worker thread)
  void carregarDadosCliente(TTrabalho& trabalho) noexcept;
  void entrarModoBaseCorrompida(TTrabalho& trabalho, const QString& motivo);
  void criarPastaCliente(TTrabalho& trabalho);
  void abrirPastaNoTrabalho(TTrabalho& trabalho);
  QList<TItemRemoto> atualizarNoTrabalho(TTrabalho& trabalho);
  // The list again where one is shown; otherwise only the folder opened.
  void mostrarPastaNoTrabalho(TTrabalho& trabalho);
  // Opens the client folder and runs `depois` there; a failure ends the session.
  void naPastaCliente(TTrabalho& trabalho, const std::function<void()>& depois);
  [[noreturn]] void falharAtualizacao(const QString& motivo);
  // The new session in place of the old one, which ends.
  void trocarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> novo, TTrabalho& trabalho);
  void conectarFTPNoTrabalho(TTrabalho& trabalho, const TDadosFTP& dados, TOrigemFTP origem);
  // `avisar`: a box says the upload went well (the button's uploads; a drop's do not).
  TResultadoEnvio enviarNoTrabalho(TTrabalho& trabalho, const TPedidoEnvio& pedido, bool avisar);
  // Whether a file of the same name at the target gives way, as the request says.
  static bool substituir(TTrabalho& trabalho, TSubstituicao substituicao, const QString& titulo,
                         const QString& texto);
  // Raises EFalhaUsuario (EntradaInvalida) for a file the checks refuse.
  static void conferirArquivo(const QString& caminho, const QString& extensao);
  // False when a file of that name stays.
  bool enviarArquivoCliente(TTrabalho& trabalho, IOrigemEnvio& origem, const QString& nome,
                            TSubstituicao substituicao);
  // `nome`: the name it goes under, a zip's (`zip`) or the file's own.
  bool estaNoDestino(const QString& caminho, const QString& nome, bool zip);
  void removerRestos(TTrabalho& trabalho);
  // The name it went under.
  QString enviarBaseCorrompida(TTrabalho& trabalho, IOrigemEnvio& origem,
                               const QString& nomeArquivo);
  // `arquivo`: the name the upload would take otherwise.
  QString nomeUnicoBaseCorrompida(const QString& arquivo);
  TResultadoDownload baixarNoTrabalho(TTrabalho& trabalho, const TPedidoDownload& pedido);
  QString encurtarLink(TTrabalho& trabalho, const QString& nome);
  void enviarEmailDireto(TTrabalho& trabalho, const QString& assunto, const QStringList& linhas);
  void baixarManualNoTrabalho(TTrabalho& trabalho);

  // --- Cloud connection steps (window's thread between jobs)
  std::shared_ptr<IZEVCloudFNC> criarDrive(const TDadosCloud& dados) const;
  // `usar`: the drive goes in use (a connect), or is only tried (a test of its key).
  struct TConexaoDrive {
    std::shared_ptr<IZEVCloudFNC> drive;
    bool usar = true;
    TDadosCloud dados;
    TRetorno<TFeito> retorno;
  };
  bool conectarDrive(TConexaoDrive conexao);
  void autorizarNoNavegador(const TConexaoDrive& conexao);
  void conectarComCodigo(TConexaoDrive conexao, const TCodigoAutorizacao& codigo);
  void driveConectado(TConexaoDrive conexao);

  const TInstalacao FInstalacao;
  IDialogos& FDialogos;
  IInteracaoAutorizacao* FInteracaoAutorizacao;
  std::unique_ptr<TAutorizacaoNavegador, void (*)(TAutorizacaoNavegador*)> FAutorizacao;
  TEstadoControlador FEstado;
  bool FListagemVisivel = true;
  bool FDestinoExplicito = false;
  std::function<void()> FAoEncerrar;

  // Touched by the job in flight only, or on the window's thread while none runs.
  std::shared_ptr<IArmazenamentoRemoto> FArmazenamento;
  std::shared_ptr<ITamaskelConexao> FSistema;
  TSessaoCliente FSessao;
  // The drive last put in use, and the settings it was connected with.
  std::shared_ptr<IZEVCloudFNC> FDrive;
  TDadosCloud FDadosDrive;

  // Last: it goes first, cancelling and waiting for the job in flight, which uses all the above.
  TExecutorTrabalhos FExecutor;
};

// For the callers' own dialogs: the upload dialog's filter (the backups, and the user's own
// extension when there is one), and the name a save dialog proposes for a listed file (its last
// segment: never a path the server chose).
QString FiltroEnvio(const TArquivoConfiguracao& configuracao);
QString NomeLocalSugerido(const QString& nome);

template <class R, class F>
bool TControlador::executarCom(const QString& descricao, F execucao, TRetorno<R> retorno) {
  auto resultado = std::make_shared<std::optional<R>>();
  return executar(
      descricao,
      [resultado, execucao = std::move(execucao)](TTrabalho& trabalho) {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, TTrabalho&>>) {
          execucao(trabalho);
          *resultado = R{};
        } else {
          *resultado = execucao(trabalho);
        }
      },
      [resultado, retorno = std::move(retorno)](const std::exception_ptr& falha) {
        if (retorno) retorno({falha ? std::nullopt : *resultado, falha});
      });
}
