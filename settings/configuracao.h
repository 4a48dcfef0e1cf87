#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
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

// The nightly upload: the newest backup of a folder, at a time of day, to one destination.
struct TEnvioAutomatico {
  bool ativo = false;
  QString pasta;
  QString padrao = QStringLiteral("*.fbk");  // a file name pattern, no folder
  QTime horario = QTime(23, 0);
  QString destino =
      QStringLiteral("tamaskel");  // tamaskel, externo or cloud, as on the command line
  bool compactar = false;          // as a zip made on the way
  // After a failure of the network on the way, the upload is tried again with growing waits from
  // the first, for this long in all (0: not tried again). The command line's "enviar" too.
  int minutosTentativas = 15;
  int primeiraEsperaS = 5;
  // Copies of the file the last upload replaced kept beside it, newest first.
  int geracoes = 1;
  // A failed run sends support a short message through the direct e-mail sender.
  bool avisarSuporte = false;
};

// What the settings allow for the values above.
inline constexpr int MinutosTentativasMaximo = 240;
inline constexpr int GeracoesMaximas = 7;

// How the last scheduled upload went.
struct TUltimoEnvio {
  QDateTime momento;  // invalid: none yet
  QString arquivo;
  qint64 tamanho = 0;
  QString resultado;  // "conferido", or what went wrong
  QString destino;    // the host the file went to ("Cloud" for a drive); empty when it went nowhere
  // The last run, whatever it did: one that found its file there already keeps the record above.
  QDateTime execucao;
  int tentativas = 1;  // attempts the upload took
};

// The user's settings file "FTPTamaskel.tmk". Nothing is cached: each call opens the file afresh,
// so two instances of one user see each other's saves. The file holds passwords as typed, so it
// is kept readable by its owner only.
class TArquivoConfiguracao {
 public:
  explicit TArquivoConfiguracao(QString caminho);

  // The settings file in the configuration folder `pasta`, made first from the one an older
  // installation left in `pastaPrograma`, once (see TInstalacao::configuracao).
  static QString tomarAntigo(const QString& pasta, const QString& pastaPrograma);

  TDadosFTP lerFTP() const;
  TDadosCloud lerCloud() const;
  TOutrasOpcoes lerOutrasOpcoes() const;
  TEnvioAutomatico lerEnvioAutomatico() const;
  TUltimoEnvio lerUltimoEnvio() const;

  // Another server or port forgets the key trusted for the old one.
  void gravarFTP(const TDadosFTP& dados) const;
  void gravarChaveTLS(const QString& chave) const;
  void gravarServidorTLS(const QString& servidor) const;
  void gravarCloud(const TDadosCloud& dados) const;
  void gravarOutrasOpcoes(const TOutrasOpcoes& opcoes) const;
  void gravarEnvioAutomatico(const TEnvioAutomatico& envio) const;
  // The record and its run's time.
  void gravarUltimoEnvio(const TUltimoEnvio& envio) const;
  void gravarUltimaExecucao(const QDateTime& momento) const;

 private:
  QString FCaminho;
};

// The port as typed on the FTP page: empty or "0" means 21; anything that is not a port number
// raises EUserWarning naming the field, before anything is written.
qint32 portaFTPInformada(const QString& texto);

// The folder as typed on the FTP page: "/" when empty.
QString pastaFTPInformada(const QString& texto);

// The nightly upload as typed on its page; raises EUserWarning naming the field when switched on
// without an existing folder, or with a pattern that names a folder.
void conferirEnvioAutomatico(const TEnvioAutomatico& envio);
