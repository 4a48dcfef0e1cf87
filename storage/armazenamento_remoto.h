#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

#include "storage/origem_envio.h"
#include "support/cancelamento.h"
#include "support/excecoes.h"

// One entry of a remote folder, as the file list shows it.
struct TItemRemoto {
  QString nome;
  bool pasta = false;
  qint64 tamanho = 0;
  QDateTime modificacao;  // UTC; invalid when the storage gave none
  QString id;             // the storage's own reference: the name on FTP, an id or path on a drive
  // The content hash the storage reported with the entry, as "kind:value" in the storage's own
  // terms (a drive's: cloud/hash_nuvem.h); empty when it reported none. Its initializer lets
  // brace lists that end before it stay complete.
  QString hash{};
};

// What a storage can do and how the program speaks of it: callers read these, never which kind
// of storage it is. Every member has its initializer, so designated lists may leave any out.
struct TCapacidades {
  QString nome{};              // how messages name it: "FTP", "Cloud"
  QString host{};              // the host download links and the share message name
  bool linksProprios = false;  // the service makes its share links; they name no host of ours
  bool listaPastas = true;  // listar() gives the current folder's folders too, not its files only
  bool hashSempre = false;  // mesmoConteudo() always answers: the service keeps every file's hash
  bool guardaVersoes =
      false;  // the service keeps a replaced file's versions: setGeracoes does nothing
  bool avisaEnvio = false;  // the window tells a finished upload in a box
};

// Which way a file moves.
enum class TSentido { Envio, Recebimento };

// What an operation tells while it runs, and how it learns it must stop. A storage holds one
// while a job works with it; every call may come from the job's thread.
class IAcompanhamento {
 public:
  virtual ~IAcompanhamento() = default;
  virtual const TCancelamento& cancelamento() const = 0;
  // A line for the status log: a server's reply, a note of the storage's own. Never a secret.
  virtual void registrar(const QString& texto) = 0;
  // One file transfer: begun with its size (0 when unknown), `feito` bytes of it in place, ended
  // (done or not).
  virtual void transferenciaIniciada(TSentido sentido, qint64 total) = 0;
  virtual void transferenciaAvancou(TSentido sentido, qint64 feito) = 0;
  virtual void transferenciaTerminada(TSentido sentido) = 0;
};

// Hears nothing and is never cancelled: what a storage uses while no job watches it.
IAcompanhamento& AcompanhamentoNulo();

// Brackets one file transfer for the progress the job shows: begun when made, ended when it goes,
// failures included.
class TAvisoTransferencia {
 public:
  TAvisoTransferencia(IAcompanhamento& acompanhamento, TSentido sentido, qint64 total);
  ~TAvisoTransferencia();
  TAvisoTransferencia(const TAvisoTransferencia&) = delete;
  TAvisoTransferencia& operator=(const TAvisoTransferencia&) = delete;
  void avancar(qint64 feito) const;

 private:
  IAcompanhamento& FAcompanhamento;
  TSentido FSentido;
};

// What kind of failure ended an operation.
enum class TTipoFalha {
  NaoEncontrado,  // the file or folder named is not there
  Recusa,         // refused, and would be again: no permission, no space, a wrong login
  Rede,           // the connection was refused, cut or timed out, or the server said "not now": a
                  // later try may go through
  Conferencia,    // what arrived is not what left
  Cancelado,      // the user, or whoever started the operation, stopped it
  Local,          // the user's own files or folders cannot be read, made or written
};

// A storage operation failed; the text says why, for the user.
class EArmazenamento : public Exception {
 public:
  explicit EArmazenamento(QString mensagem, TTipoFalha tipo = TTipoFalha::Recusa)
      : Exception(std::move(mensagem)), FTipo(tipo) {}
  TTipoFalha tipo() const { return FTipo; }
  bool passageira() const { return FTipo == TTipoFalha::Rede; }

 private:
  TTipoFalha FTipo;
};

// A transfer ended, but what arrived is not the file that left (size, hash). Nothing of it took
// the target's place, except on a drive that stores a replacing upload as the file's new version
// before it can be checked (the message then says where the earlier version is).
class EConferencia : public EArmazenamento {
 public:
  explicit EConferencia(QString mensagem)
      : EArmazenamento(std::move(mensagem), TTipoFalha::Conferencia) {}
};

// A remote place the client's files are kept in: an FTP server, a cloud drive, memory. The program
// holds one and does not ask which kind it is: what differs is in capacidades(). Operations raise
// EArmazenamento (or another Exception) with a text for the user, and ECancelado once the
// operation was cancelled.
class IArmazenamentoRemoto {
 public:
  virtual ~IArmazenamentoRemoto() = default;

  virtual TCapacidades capacidades() const = 0;

  virtual bool conectado() const = 0;
  virtual void desconectar() noexcept = 0;

  // Makes the folder "/a/b/c" the current one, creating what is missing of the chain.
  virtual void abrirPasta(const QString& pasta) = 0;
  // The entries of the current folder that the file list shows: its files, and its folders where
  // capacidades().listaPastas.
  virtual QList<TItemRemoto> listar() = 0;
  // Operations on one file of the current folder, named as listed.
  virtual qint64 tamanho(const QString& nome) = 0;  // -1 when there is no such file
  // Whether the file holds the bytes of the local file `local`, by a hash the storage computes;
  // none when it offers no hash (never where capacidades().hashSempre).
  virtual std::optional<bool> mesmoConteudo(const QString& /*local*/, const QString& /*nome*/) {
    return std::nullopt;
  }
  // Replaces a file of that name only once the new one is whole.
  virtual void enviar(IOrigemEnvio& origem, const QString& nome) = 0;
  // The local file as it is.
  void enviar(const QString& local, const QString& nome) {
    TOrigemArquivo origem(local);
    enviar(origem, nome);
  }
  // The local file appears only whole; one that was there is replaced then.
  virtual void baixar(const QString& nome, const QString& local) = 0;
  virtual void excluir(const QString& nome) = 0;
  // Where support staff download the file.
  virtual QString linkCompartilhado(const QString& nome) = 0;
  // Removes from the current folder what this program's uploads left half-way and none resumes
  // any more (untouched for a day); never a file of anyone else's. A storage whose uploads leave
  // nothing under a name of its own has nothing to do.
  virtual void removerRestosDeEnvios() {}
  // From now on an upload that replaces a file keeps the file it replaced as the newest of this
  // many older copies beside it (GeracaoAnterior), the oldest going; 0 keeps none. A storage whose
  // service keeps versions of its own (capacidades().guardaVersoes) has nothing to do.
  virtual void setGeracoes(int /*geracoes*/) {}

  // Who hears the operations from now on; nullptr for nobody.
  virtual void setAcompanhamento(IAcompanhamento* acompanhamento) = 0;
};
