#pragma once

#include <QFile>

#include "cloud/enderecos_nuvem.h"
#include "cloud/provedor_nuvem.h"

// Dropbox over its API v2: the root is "", items are named by their path, uploads go in upload
// sessions.
class TZEVCloudDropbox : public TZEVCloudBase {
 public:
  TZEVCloudDropbox(const TEnderecosNuvem& enderecos, const QString& arquivoTokens);

  // Each part of an upload; the services take up to 150 MiB a request.
  static constexpr qint64 TamanhoParte = 8LL * 1024 * 1024;

 protected:
  TItemRemoto criarPasta(const TItemNuvem& pai, const QString& nome) override;
  TListaNuvem listarItens(const TItemNuvem& pasta) override;
  TItemRemoto enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente, IOrigemEnvio& origem,
                         const QString& nome) override;
  void baixarItem(const TItemRemoto& item, const QString& caminho) override;
  void excluirItem(const TItemRemoto& item) override;
  QString linkDoItem(const TItemRemoto& item) override;
  QString nomeServico() const override { return QStringLiteral("Dropbox"); }
  QList<TTipoHash> hashesDoEnvio() const override { return {TTipoHash::Dropbox}; }
  TPedidoConsentimento paginaConsentimento() const override;
  QString enderecoToken() const override;
  void testarAcesso() override;
  [[noreturn]] void falharResposta(const QString& operacao,
                                   const TRespostaHttp& resposta) const override;

 private:
  // An RPC call: its JSON answer, or ENuvem with the service's reason.
  QJsonObject rpc(const QString& rota, const QJsonObject& argumento, const QString& operacao);
  TRespostaHttp pedirRpc(const QString& rota, const QJsonObject& argumento);
  TPedidoHttp pedidoConteudo(const QString& rota, const QJsonObject& argumento) const;
  qint64 enviarParte(TArquivoEnvio& arquivo, const QString& sessao, qint64 deslocamento,
                     qint64 total, const TAvisoTransferencia& trabalho);

  TEnderecosNuvem FEnderecos;
};

// JSON for the Dropbox-API-Arg header: compact, every character beyond ASCII as \uXXXX.
QByteArray ArgumentoDropbox(const QJsonObject& argumento);

// Readers of the service's answers, which are outside input.
TItemRemoto ItemDropbox(const QJsonObject& metadados);
// The error_summary of an endpoint error (409), or the start of a plain-text answer.
QString ResumoErroDropbox(const TRespostaHttp& resposta);
// The offset an "incorrect_offset" answer gives, if it lies in 0..total; -1 otherwise.
qint64 DeslocamentoCorretoDropbox(const TRespostaHttp& resposta, qint64 total);
