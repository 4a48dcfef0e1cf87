#pragma once

#include <curl/curl.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "net/confianca_tls.h"
#include "net/executor_curl.h"
#include "transfer/respostas_ftp.h"
#include "transfer/resumo_ftp.h"
#include "transfer/tipos_ftp.h"

// Receives the data of a download or listing. What it throws ends the transfer and reaches the
// caller of the transfer.
class IDestinoFTP {
 public:
  virtual ~IDestinoFTP() = default;
  virtual void receber(QByteArrayView bloco) = 0;
};

// Supplies the data of an upload: up to maximo bytes a call, 0 at the end. What it throws ends
// the transfer and reaches the caller.
class IOrigemFTP {
 public:
  virtual ~IOrigemFTP() = default;
  virtual qint64 ler(char* destino, qint64 maximo) = 0;
};

// One logged-in control connection, which libcurl keeps open across calls. Should libcurl find it
// closed and dial again, the call is stopped at the new greeting, before any command, and the
// connection counts as lost: nothing runs in a folder other than the one the caller is in.
class TConexaoFTP {
 public:
  // Connects and logs in. When the session requires TLS and the server refuses to protect data
  // connections, connects again with clear data connections, and says so in the status log. A
  // cancel of `cancelamento` stops the login.
  static std::unique_ptr<TConexaoFTP> abrir(const TConfiguracaoSessaoFTP& configuracao,
                                            TLeitorRespostas& respostas,
                                            const TCancelamento* cancelamento);
  ~TConexaoFTP();
  TConexaoFTP(const TConexaoFTP&) = delete;
  TConexaoFTP& operator=(const TConexaoFTP&) = delete;

  bool aberta() const { return FLogada; }
  bool ocupada() const { return FOcupada; }
  bool ofereceMLSD() const { return FOfereceMLSD; }
  // The control connection runs over TLS.
  bool protegida() const { return FProtegida; }
  // The hash command FEAT announced that a transfer can be checked with; none when it gave none.
  const std::optional<TComandoHash>& comandoHash() const { return FComandoHash; }
  // The folder the login put the session in (the server's PWD, which libcurl asks at every
  // login); empty when it gave none.
  const QString& pastaInicial() const { return FPastaInicial; }
  // The last TYPE sent on this connection was TYPE I: SIZE needs no TYPE before it.
  bool emBinario() const { return FBinario; }

  // The stop request of the calls from now on (each job brings its own); null for none. A call
  // cancelled stops at once, raises ECancelado and closes the connection.
  void setCancelamento(const TCancelamento* cancelamento) { FCancelamento = cancelamento; }

  // Sends QUIT and closes; during a call, stops it and closes once it returns.
  void encerrar() noexcept;

  // Runs the commands in order (the server may refuse any of them) and returns the reply to the
  // last one.
  TRespostaFTP comandos(const QList<QByteArray>& linhas);
  // RETR of caminho from byte inicio on (REST); or, with comandoLista ("MLSD", "LIST"), a listing
  // of the current folder. A download from the start sends no SIZE before it: the caller asked
  // the size already and checks what arrived.
  void receber(const QString& caminho, const char* comandoLista, IDestinoFTP& destino,
               qint64 inicio = 0);
  // STOR (APPE when anexar) of tamanho bytes to caminho; fewer or more bytes make it fail.
  void enviar(const QString& caminho, qint64 tamanho, IOrigemFTP& origem, bool anexar = false);

 private:
  // Quote commands for libcurl, which may each fail without ending the call.
  class TListaComandos {
   public:
    explicit TListaComandos(const QList<QByteArray>& linhas = {});
    ~TListaComandos() { curl_slist_free_all(FLista); }
    TListaComandos& operator=(TListaComandos&& outra) noexcept;
    curl_slist* lista() const { return FLista; }

   private:
    curl_slist* FLista = nullptr;
  };

  TConexaoFTP(const TConfiguracaoSessaoFTP& configuracao, TLeitorRespostas& respostas,
              const TCancelamento* cancelamento, long nivelTLS);
  void configurar(const TConfiguracaoSessaoFTP& configuracao, long nivelTLS);
  void configurarTLS(const TConfiguracaoSessaoFTP& configuracao, long nivelTLS);
  void configurarRetornos();
  void entrar(bool exigeTLS);
  void recusarDadosAtivosComTLS();
  void prepararPedido(const QString& caminho, const QList<QByteArray>& comandos = {});
  void pedir();
  CURLcode executar();
  void fechar() noexcept;
  [[noreturn]] void falhar(CURLcode resultado) const;
  QString motivo(CURLcode resultado) const;
  TTipoFalha tipoFalha(CURLcode resultado) const;

  template <typename F>
  bool protegido(F&& acao) noexcept;
  bool interrompida();
  static size_t aoResponder(char* dados, size_t tamanho, size_t quantidade, void* conexao);
  static int aoEnviarComando(CURL*, curl_infotype tipo, char* dados, size_t tamanho, void* conexao);
  static size_t aoReceber(char* dados, size_t tamanho, size_t quantidade, void* conexao);
  static size_t aoEnviar(char* destino, size_t tamanho, size_t quantidade, void* conexao);
  static int aoProgredir(void* conexao, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

  TLeitorRespostas& FRespostas;
  const TCancelamento* FCancelamento;
  TConfiancaTLS FConfianca;
  QByteArray FUrlBase;  // "ftp://host:port/"
  TListaComandos FComandos;
  IDestinoFTP* FDestino = nullptr;
  IOrigemFTP* FOrigem = nullptr;
  std::exception_ptr FFalhaRetorno;  // thrown inside a callback, raised after the call
  char FErro[CURL_ERROR_SIZE] = {};
  bool FLogada = false;
  bool FOcupada = false;
  bool FCancelada = false;
  bool FPerdida = false;
  bool FOfereceMLSD = false;
  bool FProtegida = false;
  bool FBinario = false;
  QString FPastaInicial;
  std::optional<TComandoHash> FComandoHash;
  // Holds the control connection between calls; declared first so it outlives FCurl's use.
  std::unique_ptr<TExecutorCurl> FExecutor;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> FCurl;
};
