#pragma once

#include <QString>
#include <memory>
#include <utility>

#include "identity/catalogo.h"
#include "identity/logins.h"

class QSqlDatabase;

// Fills an unopened database connection for one engine; opens nothing.
class IZevSetupSQLConnection {
 public:
  virtual ~IZevSetupSQLConnection() = default;
  virtual void setupConnection(QSqlDatabase& conexao, const QString& servidor,
                               const QString& caminho) = 0;
};

// Logs in with the payroll system's account, its password from `logins`.
class TZevSetupSQLConnectionFirebird : public IZevSetupSQLConnection {
 public:
  explicit TZevSetupSQLConnectionFirebird(TLoginsBanco logins = {}) : FLogins(std::move(logins)) {}
  void setupConnection(QSqlDatabase& conexao, const QString& servidor,
                       const QString& caminho) override;

 private:
  TLoginsBanco FLogins;
};

class TZevSetupSQLConnectionMSSQL : public IZevSetupSQLConnection {
 public:
  void setupConnection(QSqlDatabase& conexao, const QString& servidor,
                       const QString& caminho) override;
};

class ZevFactorySetupConnection {
 public:
  ZevFactorySetupConnection() = delete;
  // Empty for engines without a set-up.
  static std::shared_ptr<IZevSetupSQLConnection> getNewSetupConnection(
      TZEVBancoDadosEnum databaseType, const TLoginsBanco& logins = {});
};

// Yes/no questions about the accounting system's databases. No question ever raises: any
// failure is the answer false.
class TZEVExisteConexaoQMRT {
 public:
  TZEVExisteConexaoQMRT() = delete;
  static bool isPortaAtiva(const QString& AHost, const QString& APort);
  static bool existeExercicio(const QString& servidor, const QString& porta,
                              const QString& caminhoFDB, const QString& usuario,
                              const QString& senha, bool verificaLog,
                              const QString& dominioFabricante);
  static bool existeFotos(const QString& servidor, const QString& porta, const QString& caminhoFDB,
                          const QString& usuario, const QString& senha);
};
