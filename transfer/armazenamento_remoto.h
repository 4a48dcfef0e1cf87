#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "transfer/eventos_ftp.h"
#include "transfer/tipos_ftp.h"

// One entry of a remote folder, as the file list shows it.
struct TItemRemoto {
  QString nome;
  bool pasta = false;
  qint64 tamanho = 0;
  QDateTime modificacao;  // UTC; invalid when the storage gave none
  QString id;             // the storage's own reference: the name on FTP, an id or path on a drive
};

// A remote place the window keeps the client's files in: an FTP server or a cloud drive. The
// window holds one and does not ask which kind it is; what differs for the user is told by the
// properties below. Operations raise an Exception with a text for the user.
class IArmazenamentoRemoto {
 public:
  virtual ~IArmazenamentoRemoto() = default;

  // How messages name the storage: "FTP", "Cloud".
  virtual QString nome() const = 0;
  // The share message tells a drive's files apart from a server's.
  virtual bool nuvem() const = 0;
  // The host named in download links and in the share message; empty for a drive.
  virtual QString endereco() const = 0;
  // An upload ends with a box that says it went well.
  virtual bool confirmaEnvio() const = 0;

  virtual bool conectado() const = 0;
  virtual void desconectar() noexcept = 0;

  // Makes the folder "/a/b/c" the current one, creating what is missing of the chain.
  virtual void abrirPasta(const QString& pasta) = 0;
  // The entries of the current folder that the file list shows.
  virtual QList<TItemRemoto> listar() = 0;
  // Operations on one file of the current folder, named as listed.
  virtual qint64 tamanho(const QString& nome) = 0;  // -1 when there is no such file
  virtual void enviar(const QString& local, const QString& nome) = 0;
  virtual void baixar(const QString& nome, const QString& local) = 0;
  virtual void excluir(const QString& nome) = 0;
  // Where support staff download the file.
  virtual QString linkCompartilhado(const QString& nome) = 0;

  // Receives the work events of file transfers; nullptr detaches it.
  virtual void setEventosTrabalho(IEventosTrabalhoFTP* receptor) = 0;
  // Runs during every network wait; false cancels the operation, which then raises
  // EFTPCancelado.
  virtual void setEspera(TEsperaFTP espera) = 0;
};
