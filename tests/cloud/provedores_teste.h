#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <functional>
#include <stdexcept>

#include "cloud/autorizacao_navegador.h"
#include "cloud/dropbox.h"
#include "cloud/google_drive.h"
#include "cloud/onedrive.h"
#include "comum/nuvem_teste.h"
#include "settings/configuracao.h"

// The program's side of the authorization as a test plays it: the tests' browser, and the wait
// notice counted (a test may give up through it).
class TInteracaoTeste : public IInteracaoAutorizacao {
 public:
  explicit TInteracaoTeste(const QString& certificadoCA) : navegador(certificadoCA) {}

  bool abrirNavegador(const QUrl& endereco) override {
    if (!abrirDeVerdade) return true;
    navegador.abrir(endereco);
    return true;
  }
  void aguardando(const std::function<void()>& desistir) override {
    ++esperas;
    if (aoAguardar) aoAguardar(desistir);
  }
  void fimEspera() override {}

  TNavegadorTeste navegador;
  bool abrirDeVerdade = true;
  std::function<void(const std::function<void()>&)> aoAguardar;
  int esperas = 0;
};

// Connects as the program does, step by step: the stored tokens, else the browser (the test waits
// in an event loop of its own for it), then the code. False when the user gave up.
inline bool ConectarNoTeste(IZEVCloudFNC& drive, IInteracaoAutorizacao& interacao) {
  if (drive.conectarComTokens()) return true;
  std::optional<TCodigoAutorizacao> codigo;
  std::exception_ptr falha;
  bool concluida = false;
  TAutorizacaoNavegador autorizacao(
      drive.consentimento(),
      [&](const std::optional<TCodigoAutorizacao>& c, const std::exception_ptr& f) {
        codigo = c;
        falha = f;
        concluida = true;
      });
  autorizacao.iniciar(interacao);
  if (!QTest::qWaitFor([&] { return concluida; }, TAutorizacaoNavegador::EsperaMs + 5000))
    throw std::runtime_error("a autorização não terminou");
  if (falha) std::rethrow_exception(falha);
  if (!codigo) return false;
  drive.conectarComCodigo(*codigo);
  return true;
}

// The drive's own requests, which the program reaches only through the storage: the tests set up
// and look at the drive's state with them.
class IDriveTeste {
 public:
  virtual ~IDriveTeste() = default;
  virtual TItemRemoto criarNoDrive(const TItemNuvem& pai, const QString& nome) = 0;
  virtual TListaNuvem listarNoDrive(const TItemNuvem& pasta) = 0;
  virtual TItemRemoto enviarNoDrive(const TItemNuvem& pasta, const QString& caminho,
                                    const QString& nome) = 0;
};

template <typename TDrive>
class TDriveExposto : public TDrive, public IDriveTeste {
 public:
  using TDrive::TDrive;
  TItemRemoto criarNoDrive(const TItemNuvem& pai, const QString& nome) override {
    return this->criarPasta(pai, nome);
  }
  TListaNuvem listarNoDrive(const TItemNuvem& pasta) override { return this->listarItens(pasta); }
  TItemRemoto enviarNoDrive(const TItemNuvem& pasta, const QString& caminho,
                            const QString& nome) override {
    TOrigemArquivo origem(caminho);
    return this->enviarPara(pasta, std::nullopt, origem, nome);
  }
};

// What differs between the drives in the tests: the kind and the stand-in's paths that the tests
// make fail.
struct TDriveTeste {
  TZEVCloudDriveFNC tipo;
  const char* nome;
  const char* rotaListagem;  // the first page of a folder's listing
  const char* rotaParte;     // one part of an upload
  const char* rotaFim;       // the request whose answer has the stored file (a one-part upload)
  const char* limite;        // the stand-in's failure that is the service's throttling
  const char* arquivoTokens;
  const char* idioma;  // the consent page's language parameter
};

inline void PrintTo(const TDriveTeste& drive, std::ostream* saida) {
  *saida << drive.nome;
}

const TDriveTeste Drives[] = {
    {TZEVCloudDriveFNC::cDropbox, "Dropbox", "/2/files/list_folder",
     "/2/files/upload_session/append_v2", "/2/files/upload_session/finish", "429",
     "TamaskelCloudDB.tc", "locale"},
    {TZEVCloudDriveFNC::cGoogleDrive, "GoogleDrive", "GET /drive/v3/files",
     "PUT /upload/drive/v3/files", "PUT /upload/drive/v3/files", "403limite", "TamaskelCloudGD.tc",
     "hl"},
    {TZEVCloudDriveFNC::cOneDrive, "OneDrive", "GET /v1.0/me/drive/root/children", "PUT /_sessao/",
     "PUT /_sessao/", "429", "TamaskelCloudOD.tc", "ui_locales"},
};

// A drive of the kind under test against its stand-in, its token file in a folder of its own.
class ProvedoresTeste : public ::testing::TestWithParam<TDriveTeste> {
 protected:
  std::shared_ptr<IZEVCloudFNC> novo(const QString& segredo) {
    const QString tokens = pasta.filePath(QLatin1String(GetParam().arquivoTokens));
    std::shared_ptr<IZEVCloudFNC> cloud;
    switch (GetParam().tipo) {
      case TZEVCloudDriveFNC::cDropbox:
        cloud = criar<TZEVCloudDropbox>(tokens);
        break;
      case TZEVCloudDriveFNC::cGoogleDrive:
        cloud = criar<TZEVCloudGoogleDrive>(tokens);
        break;
      default:
        cloud = criar<TZEVCloudOneDrive>(tokens);
        break;
    }
    cloud->SetAppKey(nuvem.chave);
    cloud->SetAppSecret(segredo);
    cloud->SetPortaCallback(PortaLivre());
    return cloud;
  }
  std::shared_ptr<IZEVCloudFNC> novo() { return novo(nuvem.segredo); }

  std::shared_ptr<IZEVCloudFNC> conectado() {
    std::shared_ptr<IZEVCloudFNC> cloud = novo();
    TInteracaoTeste interacao(nuvem.certificadoCA);
    EXPECT_TRUE(ConectarNoTeste(*cloud, interacao));
    return cloud;
  }

  QString arquivoTokens() const { return pasta.filePath(QLatin1String(GetParam().arquivoTokens)); }

  QString arquivoLocal(const QString& nome, const QByteArray& conteudo) const {
    QString caminho = pasta.filePath(nome);
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    return caminho;
  }

  static QByteArray ler(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }

  TNuvemTeste nuvem;
  QTemporaryDir pasta;
  // The drive made last, for its own requests.
  IDriveTeste* drive = nullptr;

 private:
  template <typename TDrive>
  std::shared_ptr<IZEVCloudFNC> criar(const QString& tokens) {
    auto cloud = std::make_shared<TDriveExposto<TDrive>>(nuvem.enderecos(), tokens);
    drive = cloud.get();
    return cloud;
  }
};
