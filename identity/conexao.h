#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "identity/catalogo.h"

class TLoginsBanco;

// One database file of a system.
struct TArquivoFDB {
  QString caminho;
  bool opcional = false;
};

// Where the database of one of the maker's systems lives and how to log in to it.
// Held through std::shared_ptr; some getters normalise fields as they read them.
class ITamaskelConexao {
 public:
  virtual ~ITamaskelConexao() = default;

  virtual int GetId() = 0;
  virtual QString GetSiglaSistema() = 0;
  virtual TZEVTamaskelSistema GetSistema() = 0;
  virtual QString GetServidor() = 0;
  virtual QString GetPorta() = 0;
  virtual QString GetServidorPorta() = 0;
  virtual QString GetCaminhoFDB() = 0;
  virtual QString GetUsuario() = 0;
  virtual QString GetSenha() = 0;
  // The descriptor's own list; entry 0 is the main database once the folder is set.
  virtual const QList<TArquivoFDB>& GetArquivosFDB() = 0;
  virtual QString GetBarra() = 0;
  virtual QString GetCidade() = 0;
  virtual QString GetTipo() = 0;
  virtual QString GetNomeAlternativo() = 0;
  virtual void SetId(int valor) = 0;
  virtual void SetServidor(const QString& valor) = 0;
  virtual void SetCaminhoFDB(const QString& valor) = 0;
  virtual void SetPorta(const QString& valor) = 0;
  virtual void SetSistema(TZEVTamaskelSistema valor) = 0;
  virtual void SetBarra(const QString& valor) = 0;
  virtual void SetUsuario(const QString& valor) = 0;
  virtual void SetSenha(const QString& valor) = 0;
  virtual void SetCidade(const QString& valor) = 0;
  virtual void SetTipo(const QString& valor) = 0;
  virtual void SetNomeAlternativo(const QString& valor) = 0;
  // The object behind the interface.
  virtual const ITamaskelConexao* GetInstancia() const = 0;
};

// The plain descriptor: no identified system, no database files. Variants derive from it.
class TTamaskelConexao : public ITamaskelConexao {
 public:
  TTamaskelConexao() = default;

  int GetId() override { return FId; }
  QString GetSiglaSistema() override;
  TZEVTamaskelSistema GetSistema() override { return FSistema; }
  QString GetServidor() override;
  QString GetPorta() override { return FPorta; }
  QString GetServidorPorta() override;
  QString GetCaminhoFDB() override { return FCaminhoFDB; }
  QString GetUsuario() override { return FUsuario; }
  QString GetSenha() override { return FSenha; }
  const QList<TArquivoFDB>& GetArquivosFDB() override { return FArquivosFDB; }
  QString GetBarra() override;
  QString GetCidade() override { return FCidade; }
  QString GetTipo() override { return FTipo; }
  QString GetNomeAlternativo() override { return FNomeAlternativo; }
  void SetId(int valor) override { FId = valor; }
  void SetServidor(const QString& valor) override { FServidor = valor; }
  // Stores the folder (or file) path; a folder always ends in its separator.
  void SetCaminhoFDB(const QString& valor) override;
  void SetPorta(const QString& valor) override { FPorta = valor; }
  void SetSistema(TZEVTamaskelSistema valor) override { FSistema = valor; }
  void SetBarra(const QString& valor) override { FBarra = valor; }
  void SetUsuario(const QString& valor) override { FUsuario = valor; }
  void SetSenha(const QString& valor) override { FSenha = valor; }
  void SetCidade(const QString& valor) override { FCidade = valor; }
  void SetTipo(const QString& valor) override { FTipo = valor; }
  void SetNomeAlternativo(const QString& valor) override { FNomeAlternativo = valor; }
  const ITamaskelConexao* GetInstancia() const override { return this; }
  // The installation's passwords, before anything opens a database; a descriptor without a
  // system has no login to take.
  virtual void usarLogins(const TLoginsBanco& /*logins*/) {}

 protected:
  QList<TArquivoFDB>& arquivos() { return FArquivosFDB; }

 private:
  int FId = 1;
  QString FSiglaSistema;
  TZEVTamaskelSistema FSistema = kvxOutros;
  QString FServidor;
  QString FCaminhoFDB;
  QString FUsuario;
  QString FSenha;
  QString FPorta;
  QList<TArquivoFDB> FArquivosFDB;
  QString FBarra;
  QString FCidade;
  QString FTipo;
  QString FNomeAlternativo;
};
