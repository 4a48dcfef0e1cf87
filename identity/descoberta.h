#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <memory>

#include "identity/conexao.h"

class TArquivoIni;
class TLoginsBanco;

// The installed system and the settings file it was recognised by.
struct TTamaskelInterno {
  TZEVTamaskelSistema sisTamaskel = kvxOutros;
  QString sArquivoIni;

  // The first system, in ordinal order, whose settings file is in the executable's folder. File
  // and folder names are matched without regard to case: installers spell them inconsistently.
  static TTamaskelInterno Detectar(const QString& pastaExe);
};

// How one system is recognised and described from its settings file.
struct TArquivoIniSistema {
  using Montador = std::function<std::shared_ptr<TTamaskelConexao>(
      const TArquivoIni& ini, const QString& caminhoExe, const TLoginsBanco& logins)>;

  TZEVTamaskelSistema sistema;
  // Without ".ini"; a "\" separates a sub-folder.
  QString nomeIni;
  // Creates the system's descriptor and reads its settings into it.
  Montador montar;
};

// In ordinal order.
const QList<TArquivoIniSistema>& ArquivosIniSistema();

// The folder holding a file or folder, with its trailing separator; the path itself when it has
// no separator.
QString ExtrairPastaPai(const QString& caminho);

// The descriptor of the system installed beside the executable.
class TTamaskelConexaoInstalada : public ITamaskelConexao {
 public:
  // Never fails: without a recognised system or its settings the descriptor is a plain one or
  // holds the defaults.
  static std::shared_ptr<TTamaskelConexaoInstalada> Create(const QString& pastaExe,
                                                           const QString& caminhoExe,
                                                           const TLoginsBanco& logins);

  const TTamaskelInterno& GetInterno() const { return FInterno; }
  const std::shared_ptr<ITamaskelConexao>& GetConexaoIdentificada() const {
    return FConexaoIdentificada;
  }

  int GetId() override { return FConexaoIdentificada->GetId(); }
  QString GetSiglaSistema() override { return FConexaoIdentificada->GetSiglaSistema(); }
  TZEVTamaskelSistema GetSistema() override { return FConexaoIdentificada->GetSistema(); }
  QString GetServidor() override { return FConexaoIdentificada->GetServidor(); }
  QString GetPorta() override { return FConexaoIdentificada->GetPorta(); }
  QString GetServidorPorta() override { return FConexaoIdentificada->GetServidorPorta(); }
  QString GetCaminhoFDB() override { return FConexaoIdentificada->GetCaminhoFDB(); }
  QString GetUsuario() override { return FConexaoIdentificada->GetUsuario(); }
  QString GetSenha() override { return FConexaoIdentificada->GetSenha(); }
  const QList<TArquivoFDB>& GetArquivosFDB() override {
    return FConexaoIdentificada->GetArquivosFDB();
  }
  QString GetBarra() override { return FConexaoIdentificada->GetBarra(); }
  QString GetCidade() override { return FConexaoIdentificada->GetCidade(); }
  QString GetTipo() override { return FConexaoIdentificada->GetTipo(); }
  QString GetNomeAlternativo() override { return FConexaoIdentificada->GetNomeAlternativo(); }
  void SetId(int valor) override { FConexaoIdentificada->SetId(valor); }
  void SetServidor(const QString& valor) override { FConexaoIdentificada->SetServidor(valor); }
  void SetCaminhoFDB(const QString& valor) override { FConexaoIdentificada->SetCaminhoFDB(valor); }
  void SetPorta(const QString& valor) override { FConexaoIdentificada->SetPorta(valor); }
  void SetSistema(TZEVTamaskelSistema valor) override { FConexaoIdentificada->SetSistema(valor); }
  void SetBarra(const QString& valor) override { FConexaoIdentificada->SetBarra(valor); }
  void SetUsuario(const QString& valor) override { FConexaoIdentificada->SetUsuario(valor); }
  void SetSenha(const QString& valor) override { FConexaoIdentificada->SetSenha(valor); }
  void SetCidade(const QString& valor) override { FConexaoIdentificada->SetCidade(valor); }
  void SetTipo(const QString& valor) override { FConexaoIdentificada->SetTipo(valor); }
  void SetNomeAlternativo(const QString& valor) override {
    FConexaoIdentificada->SetNomeAlternativo(valor);
  }
  const ITamaskelConexao* GetInstancia() const override { return this; }

 private:
  TTamaskelConexaoInstalada(TTamaskelInterno interno,
                            std::shared_ptr<ITamaskelConexao> conexaoIdentificada);

  TTamaskelInterno FInterno;
  std::shared_ptr<ITamaskelConexao> FConexaoIdentificada;
};
