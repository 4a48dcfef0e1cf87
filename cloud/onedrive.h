#pragma once

#include "cloud/enderecos_nuvem.h"
#include "cloud/provedor_nuvem.h"

// OneDrive over Microsoft Graph v1.0: items by id, uploads in upload sessions (parts in multiples
// of 320 KiB, without the bearer token), downloads from the pre-authenticated address the drive
// redirects to.
class TZEVCloudOneDrive : public TZEVCloudBase {
 public:
  TZEVCloudOneDrive(const TEnderecosNuvem& enderecos, const QString& arquivoTokens);

  static constexpr qint64 TamanhoParte = 32LL * 320 * 1024;

 protected:
  TItemRemoto criarPasta(const TItemNuvem& pai, const QString& nome) override;
  TListaNuvem listarItens(const TItemNuvem& pasta) override;
  TItemRemoto enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente, IOrigemEnvio& origem,
                         const QString& nome) override;
  void baixarItem(const TItemRemoto& item, const QString& caminho) override;
  void excluirItem(const TItemRemoto& item) override;
  QString linkDoItem(const TItemRemoto& item) override;
  // Reported only: the return address does not use it.
  int portaPadrao() const override { return PortaPadraoOneDrive; }
  QString nomeServico() const override { return QStringLiteral("OneDrive"); }
  QList<TTipoHash> hashesDoEnvio() const override {
    return {TTipoHash::Sha256, TTipoHash::QuickXor};
  }
  TPedidoConsentimento paginaConsentimento() const override;
  QString enderecoToken() const override;
  void testarAcesso() override;
  [[noreturn]] void falharResposta(const QString& operacao,
                                   const TRespostaHttp& resposta) const override;

 private:
  static constexpr int PortaPadraoOneDrive = 80;

  TRespostaHttp pedir(const QByteArray& metodo, const QString& url, const QJsonObject& corpo = {});
  QJsonObject pedirJson(const QByteArray& metodo, const QString& url, const QString& operacao,
                        const QJsonObject& corpo = {});
  QString caminhoItem(const TItemNuvem& item) const;
  qint64 enviarParte(const QString& sessao, TArquivoEnvio& arquivo, qint64 deslocamento,
                     qint64 total, const TAvisoTransferencia& trabalho, QJsonObject& final);
  qint64 deslocamentoDaSessao(const QString& sessao, qint64 total);

  TEnderecosNuvem FEnderecos;
};

// Readers of the service's answers, which are outside input.
TItemRemoto ItemOneDrive(const QJsonObject& item);
// The first offset of an upload session's nextExpectedRanges, if it lies in 0..total; -1
// otherwise.
qint64 InicioEsperadoOneDrive(const QJsonObject& sessao, qint64 total);
