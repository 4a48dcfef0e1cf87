#pragma once

#include <QFile>
#include <QHash>
#include <QJsonObject>
#include <functional>
#include <optional>
#include <utility>

#include "cloud/autorizacao_navegador.h"
#include "cloud/erro_nuvem.h"
#include "cloud/hash_nuvem.h"
#include "cloud/nuvem.h"
#include "cloud/tokens.h"
#include "net/cliente_http.h"

// A listing of one folder of a drive.
using TListaNuvem = QList<TItemRemoto>;
// A folder or file of a drive; none stands for the drive's root.
using TItemNuvem = std::optional<TItemRemoto>;

// The drive refused the tokens even after a refresh: a new consent in the browser is needed.
class ETokenRecusado : public ENuvem {
 public:
  using ENuvem::ENuvem;
};

// What the three drives share: the keys, the tokens and their refresh, the connection, and the
// remote storage over the drive's items. The session keeps the ids of the folders it found and
// the listing of the current folder (as rclone's dircache does): reopening the client folder, and
// the size, download, delete and link of a listed file, cost no request of their own; nothing is
// looked for below a folder it has just made, and the list shown after an upload is the one the
// upload brought up to date. A drive adds its requests: the primitives below.
class TZEVCloudBase : public IZEVCloudFNC {
 public:
  TCapacidades capacidades() const override;
  bool conectado() const override { return FConectado; }
  void desconectar() noexcept override;

  void abrirPasta(const QString& pasta) override;
  QList<TItemRemoto> listar() override;
  qint64 tamanho(const QString& nome) override;
  // By the hash the listing gave with the file: no request of its own once the folder is listed.
  std::optional<bool> mesmoConteudo(const QString& local, const QString& nome) override;
  using IArmazenamentoRemoto::enviar;
  void enviar(IOrigemEnvio& origem, const QString& nome) override;
  void baixar(const QString& nome, const QString& local) override;
  void excluir(const QString& nome) override;
  QString linkCompartilhado(const QString& nome) override;
  void setAcompanhamento(IAcompanhamento* acompanhamento) override;

  void SetAppKey(const QString& chave) override { FAppKey = chave; }
  void SetAppSecret(const QString& segredo) override { FAppSecret = segredo; }
  void SetPortaCallback(int porta) override { FPortaCallback = porta; }
  int GetPortaCallback() const override;
  bool conectarComTokens() override;
  TPedidoConsentimento consentimento() const override;
  void conectarComCodigo(const TCodigoAutorizacao& codigo) override;

  // Parts in a row the service may answer without taking the upload further.
  static constexpr int PartesSemAvanco = 6;
  // Pages of one listing: a service that keeps saying there is more is failing.
  static constexpr int PaginasMaximas = 1000;

 protected:
  TZEVCloudBase(QString arquivoTokens, const QString& certificadoCA);

  // --- What a drive adds: its service's requests.
  virtual int portaPadrao() const { return PortaPadrao; }
  // "Dropbox", as messages name the service.
  virtual QString nomeServico() const = 0;
  // The hashes the service may report of a file it stored: each is computed as an upload's bytes
  // go, to check the file against.
  // The consent page and return address, without the client id.
  virtual TPedidoConsentimento paginaConsentimento() const = 0;
  virtual QString enderecoToken() const = 0;
  // A cheap request that the tokens are accepted; raises ETokenRecusado when not.
  virtual void testarAcesso() = 0;
  // Raises the error the service's answer describes, in its own words.
  [[noreturn]] virtual void falharResposta(const QString& operacao,
                                           const TRespostaHttp& resposta) const = 0;
  // Every entry of the folder.
  virtual TListaNuvem listarItens(const TItemNuvem& pasta) = 0;
  // The first folder of the client folder chain, in the root; none when there is none.
  virtual TItemNuvem localizarRaiz(const QString& nome);
  virtual TItemRemoto criarPasta(const TItemNuvem& pai, const QString& nome) = 0;
  virtual QList<TTipoHash> hashesDoEnvio() const = 0;
  // Stores the file as `nome` in the folder, over `existente` (the file of that name there, if
  // any); the item the drive confirmed whole (see conferirEnvio), or ENuvem.
  virtual TItemRemoto enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente,
                                 IOrigemEnvio& origem, const QString& nome) = 0;
  virtual void baixarItem(const TItemRemoto& item, const QString& caminho) = 0;
  virtual void excluirItem(const TItemRemoto& item) = 0;
  // The item's link, or ENuvem saying why there is none.
  virtual QString linkDoItem(const TItemRemoto& item) = 0;

  // --- What the drives share for it.
  // The request with the bearer token; a refused token is refreshed once and the request
  // repeated. Raises ETokenRecusado when the refreshed token is refused as well.
  TRespostaHttp chamar(const TPedidoHttp& pedido, const TProgressoHttp& progresso = {});
  // A request to an address that carries its own authorization (an upload session, a
  // pre-authenticated download): the bearer token must not go there.
  TRespostaHttp chamarSemToken(const TPedidoHttp& pedido, const TProgressoHttp& progresso = {}) {
    return FHttp.executar(pedido, progresso);
  }
  // An upload session at an address the service gave: the token goes along only under the API
  // address `api`; elsewhere the address is pre-authenticated. ENuvem for an address that is
  // neither (see EnderecoDevolvido).
  TRespostaHttp chamarSessao(const TPedidoHttp& pedido, const QString& api,
                             const TProgressoHttp& progresso = {});
  // Streams the answer into a temporary beside `caminho`, which replaces it only when the request
  // succeeded and brought the bytes `tamanho` reads from the answer. The request carries the
  // bearer token unless `comToken` is false (a pre-authenticated address).
  void baixarPara(TPedidoHttp pedido, const QString& caminho, const TItemRemoto& item,
                  bool comToken, const std::function<qint64(const TRespostaHttp&)>& tamanho);
  IAcompanhamento& acompanhamento() const { return *FAcompanhamento; }
  // Before the next page of a listing, `lidas` pages in: raises ENuvem past PaginasMaximas.
  static void exigirOutraPagina(int lidas);

  // The bytes being uploaded, opened for reading; what the drive keeps must come from the local
  // file as it was when the upload began.
  class TArquivoEnvio {
   public:
    TArquivoEnvio(IOrigemEnvio& origem, const QList<TTipoHash>& hashes);
    QIODevice* dados() const { return FDados.get(); }
    qint64 tamanho() const { return FTamanho; }  // of the bytes, not of the file
    // Raises ENuvem when the file changed since it was opened.
    void conferirInalterado() const;
    // Of the bytes sent, as they went; empty for a kind not asked for.
    QString hash(TTipoHash tipo) const { return FDados->hash(tipo, FTamanho); }

   private:
    QString FArquivo;
    std::unique_ptr<TLeituraComHash> FDados;
    qint64 FTamanho;
    qint64 FTamanhoArquivo;
    QDateTime FAlterado;
  };

  // The file the drive stored from an upload against the bytes sent: the size it confirmed
  // (`tamanhoConfirmado`, -1 when it gave none) and the hash it reported, where it reported one.
  // The drive has already put it under its name: a mismatch raises EConferencia, and takes a new
  // file off the drive so nothing takes it for the backup; one that `substituiu` another stays,
  // the earlier version in the service's history.
  void conferirEnvio(const TItemRemoto& item, const QString& nome, qint64 tamanhoConfirmado,
                     const TArquivoEnvio& arquivo, bool substituiu);

  // Counts the parts in a row that the service answered without taking the upload past where it
  // already was: a service stuck that way would have the same part sent for ever.
  class TAvancoEnvio {
   public:
    explicit TAvancoEnvio(QString nome) : FNome(std::move(nome)) {}
    // The offset the service gave after a part, passed on; raises ENuvem once too many parts in
    // a row left the upload where it was.
    qint64 registrar(qint64 proximo);

   private:
    QString FNome;
    qint64 FAlcancado = 0;
    int FParadas = 0;
  };

  static constexpr int PortaPadrao = 8888;

 private:
  // The current folder's entries by name, listed once per folder and kept up to date by this
  // session's own changes.
  const QHash<QString, TItemRemoto>& listagem();
  TItemRemoto arquivoListado(const QString& nome);
  void exigirConexao() const;
  void pedirTokens(TParametros parametros);
  void renovar();

  TClienteHttp FHttp;
  TArmazemTokens FArmazem;
  TTokens FTokens;
  QString FAppKey;
  QString FAppSecret;
  int FPortaCallback = 0;
  bool FConectado = false;
  IAcompanhamento* FAcompanhamento = &AcompanhamentoNulo();
  // Folders found or made in this session, by path ("/cidades/X"), and the one entered last.
  QHash<QString, TItemRemoto> FPastas;
  QString FCaminhoPasta;
  TItemNuvem FPasta;
  std::optional<QHash<QString, TItemRemoto>> FListagem;
  // The listing is known through this session's own changes since it was last shown (a folder it
  // made, a file it uploaded): the next listar() is served from it.
  bool FListagemAtualizada = false;
};

// Where an address a service handed back (an upload session, a download, the next page of a
// listing) lies against the service's API address `api` (scheme, host, port and path prefix).
enum class TEnderecoDevolvido {
  DaApi,     // under the API address: the bearer token may go there
  Externo,   // another address over https (over http only where `api` is plain http too)
  Recusado,  // anything else: not called at all
};
TEnderecoDevolvido EnderecoDevolvido(const QString& endereco, const QString& api);
// The address, unless it is refused: then ENuvem naming what it was for (`oque`: "o envio").
QString ExigirEnderecoAceito(const QString& endereco, const QString& api, const QString& oque);
// The address of the next page of a listing: only under the API address, else ENuvem.
QString ExigirEnderecoDaApi(const QString& endereco, const QString& api);

// The entry of that exact name (case counts), none when there is none.
TItemNuvem ItemDeNome(const TListaNuvem& lista, const QString& nome);

// Readers of the services' answers, which are outside input.
// The answer's JSON object; raises ENuvem for anything else.
QJsonObject ObjetoJson(const TRespostaHttp& resposta);
// The tokens a token endpoint's answer gives, over the ones held: a refresh may leave the refresh
// token out, and the old one stays good. Raises ENuvem when it gives no access token.
TTokens TokensDaResposta(const TRespostaHttp& resposta, TTokens atuais,
                         const QDateTime& agora = QDateTime::currentDateTimeUtc());
// The start of an answer's body as text: the reason of an error the service did not put in JSON.
QString InicioDoCorpo(const TRespostaHttp& resposta);
// The "error" object of an answer in Google Drive's and Microsoft Graph's form, and its message
// (or, without one, the start of the body).
QJsonObject ObjetoErro(const TRespostaHttp& resposta);
QString MotivoErro(const TRespostaHttp& resposta);
// What an error answer's status says: no such item (404), the service busy or down for now, or a
// refusal.
TTipoFalha TipoFalhaHttp(const TRespostaHttp& resposta);
