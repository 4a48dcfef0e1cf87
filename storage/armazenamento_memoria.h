#pragma once

#include <QByteArray>
#include <QMap>
#include <QSet>
#include <mutex>

#include "storage/armazenamento_remoto.h"

// A remote storage held in memory: folders and files by absolute path. The contract's own
// implementation: the conformance suite runs against it beside the real ones, and the window's
// tests use it wherever no server's behaviour is under test. It does what an FTP server does, its
// links naming the host "memoria.local". Transfers move in blocks, telling their progress and
// heeding a cancel between blocks. Safe to look at from another thread while a job works with it.
class TArmazenamentoMemoria : public IArmazenamentoRemoto {
 public:
  TArmazenamentoMemoria();

  TCapacidades capacidades() const override;
  bool conectado() const override;
  void desconectar() noexcept override;
  void abrirPasta(const QString& pasta) override;
  QList<TItemRemoto> listar() override;
  qint64 tamanho(const QString& nome) override;
  using IArmazenamentoRemoto::enviar;
  void enviar(IOrigemEnvio& origem, const QString& nome) override;
  void baixar(const QString& nome, const QString& local) override;
  void excluir(const QString& nome) override;
  QString linkCompartilhado(const QString& nome) override;
  void setGeracoes(int geracoes) override;
  void setAcompanhamento(IAcompanhamento* acompanhamento) override;

  // What tests set up and look at. Paths are absolute ("/a/b/c.fbk").
  void conectar();
  void colocar(const QString& caminho, const QByteArray& conteudo);
  // The file's bytes; a null array when there is none.
  QByteArray arquivo(const QString& caminho) const;
  bool existePasta(const QString& caminho) const;
  // Transfers stop moving halfway and stay stopped until cancelled.
  void setParada(bool parada);
  // The next transfer loses the connection halfway.
  void derrubarNaProxima();

  static constexpr qint64 Bloco = qint64{64} * 1024;

 private:
  // Where a transfer halfway through stands.
  enum class TMeio { Segue, Parado, Caiu };
  QString caminhoDe(const QString& nome) const;
  void exigirConexao();
  TMeio meioDaTransferencia();
  // Moves `total` bytes in blocks through `bloco`, as a transfer over a network would.
  void mover(TSentido sentido, qint64 total, const std::function<void(qint64, qint64)>& bloco);
  // The file at `caminho`, about to be replaced, becomes the newest older copy; the oldest goes.
  // Called with FTrava held.
  void guardarGeracoes(const QString& caminho);

  mutable std::mutex FTrava;
  QMap<QString, QByteArray> FArquivos;
  QSet<QString> FPastas;
  QString FPasta;
  bool FConectado = true;
  bool FParada = false;
  bool FDerrubar = false;
  int FGeracoes = 0;
  IAcompanhamento* FAcompanhamento;
};
