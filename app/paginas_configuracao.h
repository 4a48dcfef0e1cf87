#pragma once

#include <QWidget>

#include "settings/instalacao.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

// A settings page: shows its section of the settings file when it opens and writes it back on
// "Salvar". "Salvar" and "Fechar" both close it; the window hears them, so that a refused save
// reaches its error handler and leaves the page open.
class TPaginaConfiguracao : public QWidget {
  Q_OBJECT

 public:
  // Reads the section afresh into the fields.
  virtual void carregar() = 0;
  // Writes the fields into the section; a field that does not check writes nothing.
  virtual void salvar() const = 0;

 signals:
  void salvarPedido();
  void fecharPedido();

 protected:
  TPaginaConfiguracao(TInstalacao instalacao, const char* nome, const QString& titulo,
                      const char* nomeSalvar, const char* nomeFechar);

  TArquivoConfiguracao configuracao() const { return FInstalacao.configuracao(); }

  const TInstalacao FInstalacao;
  QPushButton* FSalvar;
  QPushButton* FFechar;
};

// The user's own FTP server.
class TPaginaFTPExterno : public TPaginaConfiguracao {
  Q_OBJECT

 public:
  explicit TPaginaFTPExterno(const TInstalacao& instalacao);
  void carregar() override;
  void salvar() const override;

 private:
  QLineEdit* edtFTPServidor;
  QLineEdit* edtFTPPorta;
  QLineEdit* edtFTPUsuario;
  QLineEdit* edtFTPSenha;
  QLineEdit* edtFTPPasta;
  QCheckBox* ckPassiveMode;
};

// The cloud drive and the application key the user registered with it.
class TPaginaCloud : public TPaginaConfiguracao {
  Q_OBJECT

 public:
  explicit TPaginaCloud(const TInstalacao& instalacao);
  void carregar() override;
  void salvar() const override;
  // The values on the page, saved or not.
  TDadosCloud dados() const;
  // While a job runs, the test and the manual wait.
  void setOcupado(bool ocupado);

 signals:
  void testar();
  // The manual that tells how to register a drive's key.
  void abrirManual();

 private:
  QPushButton* btnTestarCloud;
  QPushButton* SpeedButton1;
  QPushButton* SpeedButton2;
  // Another drive needs another key: a new choice clears both fields.
  void cbTipoCloudClick();

  QComboBox* cbTipoCloud;
  QLineEdit* edtAPIKey;
  QLineEdit* edtAPISecret;
  QSpinBox* edtPortaCallBack;
};

// The extension of the user's own backups, offered beside the usual ones.
class TPaginaOutrasOpcoes : public TPaginaConfiguracao {
  Q_OBJECT

 public:
  explicit TPaginaOutrasOpcoes(const TInstalacao& instalacao);
  void carregar() override;
  void salvar() const override;

 private:
  QLineEdit* edtExtensao;
};

// The nightly upload: the backups' folder and name pattern, the time, the destination, on or off;
// saving it makes or removes the system's job. Shows how the last run went.
class TPaginaEnvioAutomatico : public TPaginaConfiguracao {
  Q_OBJECT

 public:
  explicit TPaginaEnvioAutomatico(const TInstalacao& instalacao);
  void carregar() override;
  void salvar() const override;

 private:
  QCheckBox* ckEnvioAtivo;
  QLineEdit* edtPastaBackups;
  QLineEdit* edtPadraoNome;
  QTimeEdit* edtHorario;
  QComboBox* cbDestino;
  QCheckBox* ckCompactarEnvio;
  QSpinBox* edtMinutosTentativas;
  QSpinBox* edtGeracoes;
  QCheckBox* ckAvisarSuporte;
  QLabel* lblUltimoEnvio;
};
