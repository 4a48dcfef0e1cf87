#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "support/excecoes.h"
#include "transfer/eventos_ftp.h"
#include "transfer/listagem.h"

// How the control connection is secured.
enum class TModoTLS {
  Opcional,   // plain FTP; explicit TLS when the server offers it
  Explicito,  // AUTH TLS after the greeting; the session fails without it
  Implicito,  // TLS from the first byte (port 990)
};

struct TConfiguracaoSessaoFTP {
  QString host;  // no scheme ("ftps://" already removed)
  int porta = 21;
  QString usuario;
  QString senha;
  bool modoPassivo = true;
  TModoTLS tls = TModoTLS::Opcional;
  QString certificadoCA;     // extra CA file (PEM) the server's certificate may chain to
  QString chavePublicaFixa;  // "sha256//<base64>": accept only this key, whatever signs it
};

// Any failure of the FTP session: the server's reply text without its code when the server
// refused, otherwise what went wrong on the way.
class EFTPErro : public Exception {
 public:
  using Exception::Exception;
};

// The server's TLS certificate does not verify against the trusted authorities. Carries the
// key's pin and its SHA-256 fingerprint, so the user can decide to trust exactly that key.
class EFTPCertificadoNaoConfiavel : public EFTPErro {
 public:
  EFTPCertificadoNaoConfiavel(QString mensagem, QString chavePublica, QString impressaoDigital)
      : EFTPErro(std::move(mensagem)),
        FChavePublica(std::move(chavePublica)),
        FImpressaoDigital(std::move(impressaoDigital)) {}
  const QString& chavePublica() const { return FChavePublica; }          // "sha256//<base64>"
  const QString& impressaoDigital() const { return FImpressaoDigital; }  // "AB:CD:..."

 private:
  QString FChavePublica;
  QString FImpressaoDigital;
};

// One FTP session over one control connection. Every operation raises EFTPErro on failure; a
// connection found dropped is not dialed again behind the caller's back (conectado() turns false).
// Names with a line break are refused before anything is sent. While a transfer runs, its event
// handlers may call desconectar() to stop it; any other operation is refused.
class TClienteFTP {
 public:
  TClienteFTP();
  ~TClienteFTP();
  TClienteFTP(const TClienteFTP&) = delete;
  TClienteFTP& operator=(const TClienteFTP&) = delete;

  // Status texts for the log: each line of the server's replies, with the reply's code and
  // without it in the text; notes of the client's own come with code 0. Never a password.
  void setEventoStatus(IEventoStatusFTP* receptor);
  // Work events of file transfers; nullptr detaches them (listings never report work).
  void setEventosTrabalho(IEventosTrabalhoFTP* receptor);

  // Connects and logs in; an open session is closed first.
  void conectar(const TConfiguracaoSessaoFTP& configuracao);
  void desconectar() noexcept;
  bool conectado() const;

  void mudarPasta(const QString& pasta);  // CWD
  QString pastaAtual();                   // PWD
  void criarPasta(const QString& nome);   // MKD
  QList<TEntradaFTP> listar();            // the current folder (MLSD, or LIST)
  qint64 tamanho(const QString& nome);    // SIZE; -1 when the server gives none
  // RETR into a temporary file beside the destination, renamed over it only when complete.
  void baixar(const QString& remoto, const QString& local);
  // STOR from the local file; the stored size is checked against the local size. remoto may be a
  // name in the current folder or an absolute path.
  void enviar(const QString& local, const QString& remoto);
  void excluir(const QString& nome);  // DELE

 private:
  struct TSessao;
  std::unique_ptr<TSessao> FSessao;
};
