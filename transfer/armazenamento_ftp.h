#pragma once

#include <QElapsedTimer>
#include <functional>
#include <optional>

#include "storage/armazenamento_remoto.h"
#include "storage/nome_remoto.h"
#include "transfer/cliente_ftp.h"

// An FTP server as the remote storage: the maker's or the user's own. Notes of its own (the
// client folder being made) reach the status log as the server's replies do. File operations take
// one name of the current folder (ValidarNomeRemoto). A transfer cut by a lost connection is
// resumed once, after logging in again and returning to the folder; a cancel is not. A cancel
// closes the connection (it may stand mid-transfer): the next operation logs in again and returns
// to the folder.
class TArmazenamentoFTP : public IArmazenamentoRemoto {
 public:
  // `enderecoPadrao`: the host links name before any session (the maker's primary one).
  explicit TArmazenamentoFTP(QString enderecoPadrao = {}) : FEndereco(std::move(enderecoPadrao)) {}

  // Logs in; `endereco` is the host that links and messages name from then on.
  void conectar(const TConfiguracaoSessaoFTP& sessao, const QString& endereco);
  // CWD to the server's start folder, unless the login put the session there; the client folder
  // is reached from there.
  void entrar(const QString& pasta);

  // Links name the host of the session, or the one given before any.
  TCapacidades capacidades() const override;

  bool conectado() const override { return FCliente.conectado() || FReabrir; }
  bool criptografado() const { return FCliente.criptografado(); }
  void desconectar() noexcept override;

  // Below the start folder: servers that start elsewhere than the root keep the client folder
  // there. One CWD to the whole path; only when that is refused, one segment at a time, creating
  // what is missing.
  void abrirPasta(const QString& pasta) override;
  QList<TItemRemoto> listar() override;
  qint64 tamanho(const QString& nome) override;
  using IArmazenamentoRemoto::enviar;
  std::optional<bool> mesmoConteudo(const QString& local, const QString& nome) override;
  void enviar(IOrigemEnvio& origem, const QString& nome) override;
  void baixar(const QString& nome, const QString& local) override;
  void excluir(const QString& nome) override;
  QString linkCompartilhado(const QString& nome) override;
  // Upload temporaries untouched for a day: a resume would have touched them.
  void removerRestosDeEnvios() override;
  void setGeracoes(int geracoes) override { FCliente.setGeracoes(geracoes); }
  void setAcompanhamento(IAcompanhamento* acompanhamento) override;

 private:
  void abrirPastaNaSessao(const QString& pasta);
  // CWD to a path below the current folder; false when the server refuses it.
  bool entrarSeExiste(const QString& caminho);
  void criarCadeia(const QString& pasta);
  void entrarCriandoPasta(const QString& pasta);
  // The size tamanho() has just told of `nome`, which a download that follows does not ask again.
  std::optional<qint64> tamanhoRecente(const QString& nome);
  void retomando(const std::function<void()>& transferencia);
  // Runs an operation, logging in again first when a cancel closed the connection.
  template <typename Operacao>
  auto operar(Operacao&& operacao);
  void religar();

  TClienteFTP FCliente;
  std::optional<TConfiguracaoSessaoFTP> FSessao;  // to log in again after a lost connection
  QString FEndereco;
  QString FPasta;          // the client folder last opened
  QString FPastaServidor;  // the same, as the server's absolute path
  QString FInicio;         // the session's start folder, as the server's absolute path
  bool FReabrir = false;   // a cancel closed the connection; the next operation opens another
  struct TTamanhoSabido {
    QString nome;
    qint64 tamanho;
    QElapsedTimer idade;
  };
  // The last answer of tamanho(), until the next operation.
  std::optional<TTamanhoSabido> FTamanhoSabido;
};
