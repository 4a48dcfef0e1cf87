#pragma once

#include <QList>
#include <QString>

#include "identity/conexao.h"
#include "identity/logins.h"

// A descriptor that knows its system and logs in with that system's account. The file list
// starts with one empty slot per database the system always lists.
class TTamaskelConexaoSistema : public TTamaskelConexao {
 public:
  void usarLogins(const TLoginsBanco& logins) override;

 protected:
  TTamaskelConexaoSistema(TZEVTamaskelSistema sistema, TGrupoLogin grupo, qsizetype vagas);
  const QString& dominioFabricante() const { return FDominioFabricante; }

 private:
  TGrupoLogin FGrupo;
  QString FDominioFabricante;
};

// A system whose databases have fixed names inside its folder.
class TTamaskelConexaoArquivosFixos : public TTamaskelConexaoSistema {
 public:
  void SetCaminhoFDB(const QString& valor) override;

 protected:
  // Each entry's path is a file name relative to the folder.
  TTamaskelConexaoArquivosFixos(TZEVTamaskelSistema sistema, TGrupoLogin grupo,
                                QList<TArquivoFDB> nomes);

 private:
  QList<TArquivoFDB> FNomes;
};

// A system that keeps one database per exercise year.
class TTamaskelConexaoAnual : public TTamaskelConexaoSistema {
 public:
  quint32 GetExercicio() const { return FExercicio; }

 protected:
  TTamaskelConexaoAnual(TZEVTamaskelSistema sistema, TGrupoLogin grupo, qsizetype vagas,
                        quint32 exercicio);

 private:
  quint32 FExercicio;
};

// The accounting system pinned to one exercise year, with the next year's files beside it.
class TTamaskelConexaoQMRTExercicio : public TTamaskelConexaoAnual {
 public:
  explicit TTamaskelConexaoQMRTExercicio(quint32 Exercicio);
  void SetCaminhoFDB(const QString& valor) override;
};

// The accounting system as a backup sees it: the current year, plus the neighbouring years and
// the photo database that the server actually has.
class TTamaskelConexaoQMRT : public TTamaskelConexaoSistema {
 public:
  TTamaskelConexaoQMRT();
  void SetCaminhoFDB(const QString& valor) override;
  // Lists the files again, asking the server anew.
  void refresh(const QString& value) { SetCaminhoFDB(value); }

 private:
  bool PortaAtiva();
  bool TemExercicio(int ano, bool verificaLog);
  bool TemFotos(const QString& caminho);
};

class TTamaskelConexaoZEV : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoZEV();
};

// Revenue: the attachments database is listed only when it exists on this machine.
class TTamaskelConexaoKOL : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoKOL();
  void SetCaminhoFDB(const QString& valor) override;
};

class TTamaskelConexaoSaude : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoSaude();
};

class TTamaskelConexaoPEX : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoPEX();
};

class TTamaskelConexaoTAV : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoTAV();
};

class TTamaskelConexaoWIB : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoWIB();
};

class TTamaskelConexaoDUR : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoDUR();
};

// Procurement: one database per year.
class TTamaskelConexaoNEK : public TTamaskelConexaoAnual {
 public:
  explicit TTamaskelConexaoNEK(quint32 Exercicio);
  QString GetSiglaSistema() override;
  void SetCaminhoFDB(const QString& valor) override;
};

class TTamaskelConexaoLORB : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoLORB();
};

class TTamaskelConexaoQEN : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoQEN();
};

class TTamaskelConexaoRUV : public TTamaskelConexaoArquivosFixos {
 public:
  TTamaskelConexaoRUV();
};

// The web health system: its setting may name the database file itself or only its folder.
class TTamaskelConexaoVUDWEB : public TTamaskelConexaoSistema {
 public:
  TTamaskelConexaoVUDWEB();
  void SetCaminhoFDB(const QString& valor) override;
};
