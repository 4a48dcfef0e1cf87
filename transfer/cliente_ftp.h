#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

#include "transfer/eventos_ftp.h"
#include "transfer/listagem.h"
#include "transfer/tipos_ftp.h"

// One FTP session over one control connection. Every operation raises EFTPErro on failure (ERede
// when the trust file cannot be read); a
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
  // Runs during the network waits of the connections opened from now on.
  void setEspera(TEsperaFTP espera);

  // Connects and logs in; an open session is closed first.
  void conectar(const TConfiguracaoSessaoFTP& configuracao);
  void desconectar() noexcept;
  bool conectado() const;
  // The session's commands and password travel over TLS.
  bool criptografado() const;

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
