#pragma once

#include <functional>
#include <utility>

#include <QFile>
#include <QJsonObject>

#include "cloud/autorizacao_navegador.h"
#include "cloud/cliente_http.h"
#include "cloud/erro_nuvem.h"
#include "cloud/nuvem.h"
#include "cloud/tokens.h"

// The drive refused the tokens even after a refresh: a new consent in the browser is needed.
class ETokenRecusado : public ENuvem {
 public:
  using ENuvem::ENuvem;
};

// What the three drives share: the keys, the tokens and their refresh, the browser authorization,
// the current folder and the folder chain, and the remote storage the window sees. A drive adds
// its requests.
class TZEVCloudBase : public IZEVCloudFNC {
 public:
  QString nome() const override { return QStringLiteral("Cloud"); }
  bool nuvem() const override { return true; }
  QString endereco() const override { return {}; }
  bool confirmaEnvio() const override { return false; }
  bool conectado() const override { return FConectado; }
  void desconectar() noexcept override { FConectado = false; }

  void abrirPasta(const QString& pasta) override;
  QList<TItemRemoto> listar() override { return listarPasta(FLastFolder); }
  qint64 tamanho(const QString& nome) override;
  void enviar(const QString& local, const QString& nome) override {
    enviarArquivo(FLastFolder, local, nome);
  }
  void baixar(const QString& nome, const QString& local) override {
    baixarArquivo(arquivoListado(nome), local);
  }
  void excluir(const QString& nome) override { deletar(arquivoListado(nome)); }
  QString linkCompartilhado(const QString& nome) override {
    return GetLinkCompartilhado(arquivoListado(nome));
  }
  void setEventosTrabalho(IEventosTrabalhoFTP* receptor) override { FEventos = receptor; }
  void setEspera(TEsperaFTP espera) override { FHttp.setEspera(std::move(espera)); }

  void SetAppKey(const QString& chave) override { FAppKey = chave; }
  void SetAppSecret(const QString& segredo) override { FAppSecret = segredo; }
  void SetPortaCallback(int porta) override { FPortaCallback = porta; }
  int GetPortaCallback() const override;
  bool conectar(IInteracaoAutorizacao& interacao) override;
  TItemNuvem localizarPasta(const QString& nome) override;
  TItemNuvem abrirPasta(const TItemNuvem& pai, const QString& nome) override;
  TItemNuvem GetLastFolder() const override { return FLastFolder; }

  // Tests shorten the pauses between retries.
  TClienteHttp& http() { return FHttp; }

  // Parts in a row the service may answer without taking the upload further.
  static constexpr int PartesSemAvanco = 6;

 protected:
  TZEVCloudBase(QString arquivoTokens, const QString& certificadoCA);

  virtual int portaPadrao() const { return PortaPadrao; }
  // The consent page and return address; the client id is filled in here.
  virtual TPedidoConsentimento consentimento() const = 0;
  virtual QString enderecoToken() const = 0;
  // A cheap request that the tokens are accepted; raises ETokenRecusado when not.
  virtual void testarAcesso() = 0;
  // Raises the error the service's answer describes, in its own words.
  [[noreturn]] virtual void falharResposta(const QString& operacao,
                                           const TRespostaHttp& resposta) const = 0;

  // The request with the bearer token; a refused token is refreshed once and the request
  // repeated. Raises ETokenRecusado when the refreshed token is refused as well.
  TRespostaHttp chamar(const TPedidoHttp& pedido, const TProgressoHttp& progresso = {});
  // A request to an address that carries its own authorization (an upload session, a
  // pre-authenticated download): the bearer token must not go there.
  TRespostaHttp chamarSemToken(const TPedidoHttp& pedido, const TProgressoHttp& progresso = {}) {
    return FHttp.executar(pedido, progresso);
  }
  // Streams the answer into a temporary beside `caminho`, which replaces it only when the request
  // succeeded and brought the bytes `tamanho` reads from the answer. The request carries the
  // bearer token unless `comToken` is false (a pre-authenticated address).
  void baixarPara(TPedidoHttp pedido, const QString& caminho, const TItemRemoto& item,
                  bool comToken, const std::function<qint64(const TRespostaHttp&)>& tamanho);
  // Brackets a transfer for the window's busy panel.
  class TTrabalho {
   public:
    TTrabalho(IEventosTrabalhoFTP* eventos, TWorkMode modo, qint64 total);
    ~TTrabalho();
    TTrabalho(const TTrabalho&) = delete;
    TTrabalho& operator=(const TTrabalho&) = delete;
    void avancar(qint64 contagem) const;

   private:
    IEventosTrabalhoFTP* FEventos;
    TWorkMode FModo;
  };
  IEventosTrabalhoFTP* eventos() const { return FEventos; }

  // The local file being uploaded, opened for reading; what the drive keeps must be the file as
  // it was when the upload began.
  class TArquivoEnvio : public QFile {
   public:
    explicit TArquivoEnvio(const QString& caminho);
    // Raises ENuvem when the file changed since it was opened.
    void conferirInalterado() const;

   private:
    qint64 FTamanho;
    QDateTime FAlterado;
  };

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
  TItemRemoto arquivoListado(const QString& nome);
  void pedirTokens(TParametros parametros);
  void renovar();

  TClienteHttp FHttp;
  TArmazemTokens FArmazem;
  TTokens FTokens;
  QString FAppKey;
  QString FAppSecret;
  int FPortaCallback = 0;
  bool FConectado = false;
  TItemNuvem FLastFolder;
  IEventosTrabalhoFTP* FEventos = nullptr;
};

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
