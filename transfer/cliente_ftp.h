#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "storage/armazenamento_remoto.h"
#include "transfer/listagem.h"
#include "transfer/resumo_ftp.h"
#include "transfer/tipos_ftp.h"

// One FTP session over one control connection. Every operation raises EFTPErro on failure (ERede
// when the trust file cannot be read, EConferencia when a transfer's check fails), ECancelado once
// cancelled; a connection found dropped is
// not dialed again behind the caller's back (conectado() turns false). Names with a line break are
// refused before anything is sent.
class TClienteFTP {
 public:
  TClienteFTP();
  ~TClienteFTP();
  TClienteFTP(const TClienteFTP&) = delete;
  TClienteFTP& operator=(const TClienteFTP&) = delete;

  // Who hears the session from now on: each line of the server's replies without its code and
  // the client's own notes (never a password), the progress of file transfers (listings report
  // none), and the stop request. nullptr for nobody.
  void setAcompanhamento(IAcompanhamento* acompanhamento);
  // A note of the client's own to whoever hears the session.
  void anotar(const QString& texto);

  // Connects and logs in; an open session is closed first.
  void conectar(const TConfiguracaoSessaoFTP& configuracao);
  void desconectar() noexcept;
  bool conectado() const;
  // The folder the login put the session in; empty when the server did not say.
  QString pastaInicial() const;
  // The session's commands and password travel over TLS.
  bool criptografado() const;

  void mudarPasta(const QString& pasta);  // CWD
  QString pastaAtual();                   // PWD
  void criarPasta(const QString& nome);   // MKD
  // The current folder (MLSD, or LIST), without the temporaries of uploads under way. More than
  // 64 MB of listing or MaximoEntradasListagem entries raise EFTPErro.
  QList<TEntradaFTP> listar();
  qint64 tamanho(const QString& nome);   // SIZE; -1 when the server gives none
  QString momento(const QString& nome);  // MDTM's digits; empty when the server gives none
  // Whether the server's hash of `remoto` is the local file's; none when the server gives none.
  std::optional<bool> mesmoConteudo(const QString& local, const QString& remoto);
  // RETR into a temporary file beside the destination, renamed over it only when complete and
  // checked: a new file gets the user's usual mode, a replaced one keeps its mode. A temporary
  // left by a transfer that failed is resumed (REST) when it is not larger than the remote file.
  // `tamanhoRemoto`: the SIZE answer the caller has just had for it, not asked again.
  void baixar(const QString& remoto, const QString& local,
              std::optional<qint64> tamanhoRemoto = std::nullopt);
  // STOR into a temporary name in the target's folder, checked (size, and hash where the server
  // offers one), then renamed over the target: a failed upload leaves the target as it was. A
  // temporary left by a failed upload of the same local file, in this process or in one of this
  // user's that is gone (TDonoEnvios), is resumed (APPE). Where nothing can
  // be checked (no SIZE, no hash) an existing target is not replaced: the upload stays under its
  // temporary name, listed, and the error says so. remoto may be a name in the current folder or
  // an absolute path. The bytes may be made as they go (compressed): the temporary is named by
  // their size and version.
  void enviar(IOrigemEnvio& origem, const QString& remoto);
  // The local file as it is.
  void enviar(const QString& local, const QString& remoto) {
    TOrigemArquivo origem(local);
    enviar(origem, remoto);
  }
  // From now on an upload that replaces a file first keeps that file as the newest of this many
  // older copies beside it (GeracaoAnterior), once the new one is whole and checked; 0: none.
  void setGeracoes(int geracoes);
  void excluir(const QString& nome);  // DELE
  // Deletes the upload temporaries of the current folder last modified before `limite` (only
  // this program's, by their prefix). One the server will not delete stays for the next time.
  void excluirTemporariosAnteriores(const QDateTime& limite);
  void renomear(const QString& de, const QString& para);  // RNFR, RNTO

  // An upload's temporary not yet whole, which listings leave out.
  static bool envioIncompleto(const TEntradaFTP& entrada);

 private:
  struct TSessao;
  std::unique_ptr<TSessao> FSessao;

  // Which of RNFR, RNTO the server refused first, and its reason.
  struct TRecusaNome {
    QByteArray verbo;
    QString motivo;
    TTipoFalha tipo;
  };
  std::optional<TRecusaNome> pedirNome(const QString& de, const QString& para);
  void guardarGeracoes(const QString& remoto);
  std::pair<QString, qint64> temporarioParaEnvio(const QString& remoto, qint64 tamanho,
                                                 const QString& versao);
  // `tamanhoDe`: the size the checked temporary `de` has.
  void renomearSobre(const QString& de, const QString& para, qint64 tamanhoDe);
  QList<TEntradaFTP> listarPasta(const QString& pasta);
  // Whether the listing of remoto's folder holds it: for servers that answer no SIZE.
  bool existe(const QString& remoto);
  // What a transfer moved, checked before it takes the target's place.
  struct TConferencia {
    QString acao;    // "envio", "download"
    QString alvo;    // the name the user knows
    QString remoto;  // the remote file checked
    qint64 obtido;   // sizes, -1 when unknown
    qint64 esperado;
  };
  // False when nothing could be checked: the server told neither the size nor a hash.
  bool conferir(const TConferencia& conferencia, const TResumoLocal& resumo,
                const std::function<void()>& descartar);
  QByteArray hashRemoto(const TComandoHash& comando, const QString& remoto);
};
