#pragma once

#include <QString>
#include <memory>

#include "identity/catalogo.h"

class QSqlDatabase;

// Fills an unopened database connection for one engine; opens nothing.
class IZevSetupSQLConnection {
 public:
  virtual ~IZevSetupSQLConnection() = default;
  virtual void setupConnection(QSqlDatabase& conexao, const QString& servidor,
                               const QString& caminho) = 0;
};

class TZevSetupSQLConnectionFirebird : public IZevSetupSQLConnection {
 public:
  void setupConnection(QSqlDatabase& conexao, const QString& servidor,
                       const QString& caminho) override;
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
      TZEVBancoDadosEnum databaseType);
};

// Yes/no questions about the accounting system's databases. No question ever raises: any
// failure is the answer false.
class TZEVExisteConexaoQMRT {
 public:
  TZEVExisteConexaoQMRT() = delete;
  static bool isPortaAtiva(const QString& AHost, const QString& APort);
  static bool existeExercicio(const QString& servidor, const QString& porta,
                              const QString& caminhoFDB, const QString& usuario,
                              const QString& senha, bool verificaLog);
  static bool existeFotos(const QString& servidor, const QString& porta, const QString& caminhoFDB,
                          const QString& usuario, const QString& senha);
};
