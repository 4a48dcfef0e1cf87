#pragma once

#include "cloud/enderecos_nuvem.h"
#include "cloud/provedor_nuvem.h"

// Google Drive over its API v3: items are named by their id, the root is "root", a folder may
// share its name with others (the oldest wins), uploads are resumable sessions.
class TZEVCloudGoogleDrive : public TZEVCloudBase {
 public:
  TZEVCloudGoogleDrive(const TEnderecosNuvem& enderecos, const QString& arquivoTokens);

  // A multiple of 256 KiB, as resumable uploads require of every part but the last.
  static constexpr qint64 TamanhoParte = 8LL * 1024 * 1024;

 protected:
  TItemNuvem localizarRaiz(const QString& nome) override;
  TItemRemoto criarPasta(const TItemNuvem& pai, const QString& nome) override;
  TListaNuvem listarItens(const TItemNuvem& pasta) override;
  TItemRemoto enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente, IOrigemEnvio& origem,
                         const QString& nome) override;
  void baixarItem(const TItemRemoto& item, const QString& caminho) override;
  void excluirItem(const TItemRemoto& item) override;
  QString linkDoItem(const TItemRemoto& item) override;
  QString nomeServico() const override { return QStringLiteral("Google Drive"); }
  QList<TTipoHash> hashesDoEnvio() const override { return {TTipoHash::Sha256, TTipoHash::Md5}; }
  TPedidoConsentimento paginaConsentimento() const override;
  QString enderecoToken() const override;
  void testarAcesso() override;
  [[noreturn]] void falharResposta(const QString& operacao,
                                   const TRespostaHttp& resposta) const override;

 private:
  TRespostaHttp pedir(const QByteArray& metodo, const QString& caminho,
                      const QJsonObject& corpo = {});
  QJsonObject pedirJson(const QByteArray& metodo, const QString& caminho, const QString& operacao,
                        const QJsonObject& corpo = {});
  // Every page of the files the query finds, oldest first.
  TListaNuvem buscar(const QString& consulta);
  QString abrirSessao(const TItemNuvem& pasta, const TItemNuvem& existente, const QString& nome,
                      qint64 total);
  qint64 enviarParte(const QString& sessao, TArquivoEnvio& arquivo, qint64 deslocamento,
                     qint64 total, const TAvisoTransferencia& trabalho, QJsonObject& final);

  TEnderecosNuvem FEnderecos;
};

// A text as a quoted value of a Drive query: ' and \ escaped with a backslash.
QString ValorConsultaDrive(const QString& texto);

// Readers of the service's answers, which are outside input.
TItemRemoto ItemGoogleDrive(const QJsonObject& arquivo);
// Drive's throttling also comes as 403 with a rate-limit reason.
bool LimiteDeTaxaGoogleDrive(const TRespostaHttp& resposta);
// The offset a 308's Range confirms, if it lies in 0..total; -1 otherwise.
qint64 ProximoDeslocamentoGoogleDrive(const TRespostaHttp& resposta, qint64 total);
