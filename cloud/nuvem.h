#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "transfer/armazenamento_remoto.h"

class IInteracaoAutorizacao;

// A listing of one folder of a drive.
using TListaNuvem = QList<TItemRemoto>;
// A folder or file of a drive; none stands for the drive's root.
using TItemNuvem = std::optional<TItemRemoto>;

// A cloud drive reached with the user's own application key. Each drive is also a remote storage
// for the window; the operations below are the drive's own, on items it listed.
class IZEVCloudFNC : public IArmazenamentoRemoto {
 public:
  using IArmazenamentoRemoto::abrirPasta;

  virtual void SetAppKey(const QString& chave) = 0;
  virtual void SetAppSecret(const QString& segredo) = 0;
  // 0 means the drive's default.
  virtual void SetPortaCallback(int porta) = 0;
  virtual int GetPortaCallback() const = 0;

  // Uses the stored tokens (refreshed when expired) and opens the browser only when there are
  // none or they are refused. True once connected; false when the user gave up or the browser
  // did not come back in time. Raises ENuvem with the reason of any refusal.
  virtual bool conectar(IInteracaoAutorizacao& interacao) = 0;

  // Finds the folder of that exact name in the current folder ("cidades": in the root) and
  // enters it; none when there is no such folder.
  virtual TItemNuvem localizarPasta(const QString& nome) = 0;
  // The entry of that exact name in the parent, the folder created when there is none; entered
  // when it is a folder.
  virtual TItemNuvem abrirPasta(const TItemNuvem& pai, const QString& nome) = 0;
  virtual TItemRemoto criarPasta(const TItemNuvem& pai, const QString& nome) = 0;
  virtual TListaNuvem listarPasta(const TItemNuvem& pasta) = 0;
  // Replaces a file of the same name; raises unless the drive confirmed the whole file.
  virtual void enviarArquivo(const TItemNuvem& pasta, const QString& caminho,
                             const QString& nome) = 0;
  virtual void baixarArquivo(const TItemRemoto& item, const QString& caminho) = 0;
  virtual void deletar(const TItemRemoto& item) = 0;
  // The link, or ENuvem saying why there is none.
  virtual QString GetLinkCompartilhado(const TItemRemoto& item) = 0;
  // The folder entered last; none for the root.
  virtual TItemNuvem GetLastFolder() const = 0;
};
