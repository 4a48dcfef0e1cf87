#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// The cloud drive the user chose; stored as its ordinal.
enum class TZEVCloudDriveFNC : std::uint8_t { cDropbox, cGoogleDrive, cOneDrive };

// Captions of the drive chooser, indexed by TZEVCloudDriveFNC.
const QStringList& NomesCloudDrive();

struct TDadosFTP {
  QString url;
  qint32 porta = 0;
  QString usuario;
  QString senha;
  bool modoPassivo = false;
  QString pasta;
  // The one TLS key the user chose to trust for this server ("sha256//..."), or empty.
  QString chaveTLS;
  // "host:port" of the server that once agreed to TLS, or empty: its sessions require TLS.
  QString servidorTLS;
};

struct TDadosCloud {
  TZEVCloudDriveFNC tipo = TZEVCloudDriveFNC::cDropbox;
  QString apiKey;
  QString apiSecret;
  qint32 portaCallback = 8888;

  bool operator==(const TDadosCloud&) const = default;
};

struct TOutrasOpcoes {
  QString extensao;
};

// The user's settings file "FTPTamaskel.tmk". Nothing is cached: each call opens the file afresh,
// so two instances of one user see each other's saves. The file holds passwords as typed, so it
// is kept readable by its owner only.
class TArquivoConfiguracao {
 public:
  explicit TArquivoConfiguracao(QString caminho = caminhoPadrao());

  // In the user's configuration folder. Where none is there yet and an older installation left
  // one beside the program, that one is copied there first, once: its values are kept.
  static QString caminhoPadrao();

  TDadosFTP lerFTP() const;
  TDadosCloud lerCloud() const;
  TOutrasOpcoes lerOutrasOpcoes() const;

  // Another server or port forgets the key trusted for the old one.
  void gravarFTP(const TDadosFTP& dados) const;
  void gravarChaveTLS(const QString& chave) const;
  void gravarServidorTLS(const QString& servidor) const;
  void gravarCloud(const TDadosCloud& dados) const;
  void gravarOutrasOpcoes(const TOutrasOpcoes& opcoes) const;

 private:
  QString FCaminho;
};

// The port as typed on the FTP page: empty or "0" means 21; anything that is not a port number
// raises EUserWarning naming the field, before anything is written.
qint32 portaFTPInformada(const QString& texto);

// The folder as typed on the FTP page: "/" when empty.
QString pastaFTPInformada(const QString& texto);
