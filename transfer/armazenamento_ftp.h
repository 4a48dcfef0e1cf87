#pragma once

#include "transfer/armazenamento_remoto.h"
#include "transfer/cliente_ftp.h"

// An FTP server as the window's remote storage: the maker's or the user's own. Notes of its own
// (the client folder being made) reach the status receiver with code 0, as the server's replies
// do with theirs.
class TArmazenamentoFTP : public IArmazenamentoRemoto {
 public:
  explicit TArmazenamentoFTP(IEventoStatusFTP* status = nullptr);

  // Logs in; `endereco` is the host that links and messages name from then on.
  void conectar(const TConfiguracaoSessaoFTP& sessao, const QString& endereco);
  // CWD to the server's start folder; the client folder is reached from there.
  void entrar(const QString& pasta);

  QString nome() const override { return QStringLiteral("FTP"); }
  bool nuvem() const override { return false; }
  // The host of the session, or the maker's primary host before any.
  QString endereco() const override;
  bool confirmaEnvio() const override { return true; }

  bool conectado() const override { return FCliente.conectado(); }
  bool criptografado() const { return FCliente.criptografado(); }
  void desconectar() noexcept override { FCliente.desconectar(); }

  // From the current folder, one segment at a time: servers that start elsewhere than the root
  // keep the client folder below their start folder.
  void abrirPasta(const QString& pasta) override;
  QList<TItemRemoto> listar() override;
  qint64 tamanho(const QString& nome) override { return FCliente.tamanho(nome); }
  void enviar(const QString& local, const QString& nome) override { FCliente.enviar(local, nome); }
  void baixar(const QString& nome, const QString& local) override { FCliente.baixar(nome, local); }
  void excluir(const QString& nome) override { FCliente.excluir(nome); }
  QString linkCompartilhado(const QString& nome) override;
  void setEventosTrabalho(IEventosTrabalhoFTP* receptor) override {
    FCliente.setEventosTrabalho(receptor);
  }
  void setEspera(TEsperaFTP espera) override { FCliente.setEspera(std::move(espera)); }

 private:
  void entrarCriandoPasta(const QString& pasta);
  void anotar(const QString& texto);

  IEventoStatusFTP* FStatus;
  TClienteFTP FCliente;
  QString FEndereco;
  QString FPasta;  // the client folder last opened
};
