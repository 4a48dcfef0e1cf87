#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <functional>

#include "cloud/autorizacao_navegador.h"
#include "cloud/fabrica_nuvem.h"
#include "comum/nuvem_teste.h"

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

// A loopback port nobody listens on now.
inline int PortaLivre() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return servidor.serverPort();
}

// What differs between the drives in the tests: the kind and the stand-in's paths that the tests
// make fail.
struct TDriveTeste {
  TZEVCloudDriveFNC tipo;
  const char* nome;
  const char* rotaListagem;  // the first page of a folder's listing
  const char* rotaParte;     // one part of an upload
  const char* limite;        // the stand-in's failure that is the service's throttling
  const char* arquivoTokens;
};

inline void PrintTo(const TDriveTeste& drive, std::ostream* saida) {
  *saida << drive.nome;
}

const TDriveTeste Drives[] = {
    {TZEVCloudDriveFNC::cDropbox, "Dropbox", "/2/files/list_folder",
     "/2/files/upload_session/append_v2", "429", "TamaskelCloudDB.tc"},
    {TZEVCloudDriveFNC::cGoogleDrive, "GoogleDrive", "GET /drive/v3/files",
     "PUT /upload/drive/v3/files", "403limite", "TamaskelCloudGD.tc"},
    {TZEVCloudDriveFNC::cOneDrive, "OneDrive", "GET /v1.0/me/drive/root/children", "PUT /_sessao/",
     "429", "TamaskelCloudOD.tc"},
};

// A drive of the kind under test against its stand-in, its token file in a folder of its own.
class ProvedoresTeste : public ::testing::TestWithParam<TDriveTeste> {
 protected:
  void SetUp() override { nuvem.esvaziar(); }

  std::shared_ptr<IZEVCloudFNC> novo(const QString& segredo) const {
    std::shared_ptr<IZEVCloudFNC> cloud =
        CriarCloud(GetParam().tipo, nuvem.enderecos(), pasta.path());
    cloud->SetAppKey(nuvem.chave);
    cloud->SetAppSecret(segredo);
    cloud->SetPortaCallback(PortaLivre());
    return cloud;
  }
  std::shared_ptr<IZEVCloudFNC> novo() const { return novo(nuvem.segredo); }

  std::shared_ptr<IZEVCloudFNC> conectado() {
    std::shared_ptr<IZEVCloudFNC> cloud = novo();
    TInteracaoTeste interacao(nuvem.certificadoCA);
    EXPECT_TRUE(cloud->conectar(interacao));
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
};
