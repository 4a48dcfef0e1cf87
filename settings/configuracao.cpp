/*
 * Reads and writes the user's settings file section by section, each method opening a fresh
 * TArquivoIni with owner-only access, so nothing is kept between calls. Every TArquivoIni write
 * saves the whole file at once, so a method that stores several keys makes one atomic save per
 * key, and a failure part way leaves the earlier keys saved. tomarAntigo runs before any of them:
 * it copies an older installation's file once and records that in a separate state file. The free
 * functions at the end check what the user typed, apart from any write.
 */
#include "settings/configuracao.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "settings/arquivo_ini.h"
#include "support/arquivo_dono.h"
#include "support/diario.h"
#include "support/excecoes.h"

namespace {

// TArquivoIni matches section and key names without regard to case, so a file written with other
// casing still reads.
const QString SecaoFTP = QStringLiteral("FTP");
const QString SecaoCloud = QStringLiteral("CLOUD");
const QString SecaoOutras = QStringLiteral("OUTRAS");
const QString SecaoEnvio = QStringLiteral("ENVIOAUTOMATICO");
// Two-digit hours and minutes on a 24-hour clock, e.g. 23:00. Reading uses the same format, so any
// other text reads back as invalid and the default time is kept.
const QString FormatoHorario = QStringLiteral("HH:mm");
const QString ChaveTLS = QStringLiteral("CHAVETLS");
const QString ServidorTLS = QStringLiteral("SERVIDORTLS");
const QString NomeArquivo = QStringLiteral("FTPTamaskel.tmk");
// Beside the settings: whether the settings an older installation kept beside the program were
// taken over (the old file's path).
const QString ArquivoEstado = QStringLiteral("FTPTamaskel.estado");
// Any non-empty TOMADA value means the takeover already happened. The value stored is the old
// file's path.
const QString SecaoEstado = QStringLiteral("CONFIGURACAO");
const QString ChaveTomada = QStringLiteral("TOMADA");

// The port used when the typed one is empty or "0".
constexpr qint32 PortaFTPPadrao = 21;
// The port read when PORTACLOUD is missing; it is the same number as the TDadosCloud default.
constexpr qint32 PortaCloudPadrao = 8888;

// Every settings access goes through here, so each save leaves the file readable and writable by
// its owner alone. The state file in tomarAntigo is opened with the default access instead.
TArquivoIni abrir(const QString& caminho) {
  return TArquivoIni(caminho, TArquivoIni::Acesso::SomenteDono);
}

// An old file that cannot be read (in use, or not a file) is left where it is: the program starts
// without it rather than failing every time, and the log says where it is.
void tomarArquivoAntigo(const QString& antigo, const QString& caminho) {
  QFile origem(antigo);
  if (!origem.open(QIODevice::ReadOnly)) {
    TDiario::escrever("CONFIG", QStringLiteral("As configurações de %1 não foram trazidas: %2")
                                    .arg(antigo, origem.errorString()));
    return;
  }
  // The bytes are copied as they are, so the old file's encoding, BOM and line endings carry over.
  // A read failure only logs, but a failed write throws, and tomarAntigo then records no takeover.
  const QString motivo = GravarArquivoSeguro(caminho, origem.readAll(), true);
  if (!motivo.isEmpty())
    throw EUserException(
        QStringLiteral("Não foi possível gravar as configurações em %1: %2").arg(caminho, motivo));
}

}  // namespace

const QStringList& NomesCloudDrive() {
  // Built once, on the first call. The order must follow the enum's ordinals 0 to 2.
  static const QStringList nomes{QStringLiteral("Dropbox"), QStringLiteral("Google Drive"),
                                 QStringLiteral("OneDrive")};
  return nomes;
}

TArquivoConfiguracao::TArquivoConfiguracao(QString caminho) : FCaminho(std::move(caminho)) {}

// The record of the takeover is kept apart from the settings file: a user who deletes that file
// starts afresh instead of getting the old settings back.
QString TArquivoConfiguracao::tomarAntigo(const QString& pastaUsuario,
                                          const QString& pastaPrograma) {
  const QDir pasta(pastaUsuario);
  QString caminho = pasta.filePath(NomeArquivo);
  const QString antigo = QDir(pastaPrograma).filePath(NomeArquivo);
  // With no old file there is nothing to take over, and the state file is neither read nor
  // created.
  if (!QFileInfo::exists(antigo)) return caminho;
  TArquivoIni estado(pasta.filePath(ArquivoEstado));
  // A recorded takeover ends the work here, even if the user has since deleted the settings file.
  if (!estado.lerTexto(SecaoEstado, ChaveTomada).isEmpty()) return caminho;
  // An existing settings file wins and is not overwritten, yet the takeover is still recorded
  // below, so the old file can never replace it later. An unreadable old file only gets a log line
  // and is still recorded, so it is not retried. A failed write throws past the record, so the
  // next call tries again.
  if (!QFileInfo::exists(caminho)) tomarArquivoAntigo(antigo, caminho);
  estado.gravarTexto(SecaoEstado, ChaveTomada, antigo);
  return caminho;
}

// Missing keys give empty text, port 0, passive mode off and folder "/".
TDadosFTP TArquivoConfiguracao::lerFTP() const {
  const TArquivoIni ini = abrir(FCaminho);
  TDadosFTP dados;
  dados.url = ini.lerTexto(SecaoFTP, QStringLiteral("URL"), QString());
  dados.porta = ini.lerInteiro(SecaoFTP, QStringLiteral("PORTA"), 0);
  dados.usuario = ini.lerTexto(SecaoFTP, QStringLiteral("USUARIO"), QString());
  dados.senha = ini.lerTexto(SecaoFTP, QStringLiteral("SENHA"), QString());
  dados.modoPassivo = ini.lerBooleano(SecaoFTP, QStringLiteral("MODOPASSIVO"), false);
  dados.pasta = ini.lerTexto(SecaoFTP, QStringLiteral("PASTA"), QStringLiteral("/"));
  dados.chaveTLS = ini.lerTexto(SecaoFTP, ChaveTLS, QString());
  dados.servidorTLS = ini.lerTexto(SecaoFTP, ServidorTLS, QString());
  return dados;
}

TDadosCloud TArquivoConfiguracao::lerCloud() const {
  const TArquivoIni ini = abrir(FCaminho);
  TDadosCloud dados;
  // Only the low byte is kept, as the drive ordinal is one byte wide.
  dados.tipo = static_cast<TZEVCloudDriveFNC>(
      static_cast<std::uint8_t>(ini.lerInteiro(SecaoCloud, QStringLiteral("TIPO"), 0)));
  dados.apiKey = ini.lerTexto(SecaoCloud, QStringLiteral("APIKEY"), QString());
  dados.apiSecret = ini.lerTexto(SecaoCloud, QStringLiteral("APISECRET"), QString());
  dados.portaCallback = ini.lerInteiro(SecaoCloud, QStringLiteral("PORTACLOUD"), PortaCloudPadrao);
  return dados;
}

TOutrasOpcoes TArquivoConfiguracao::lerOutrasOpcoes() const {
  return {abrir(FCaminho).lerTexto(SecaoOutras, QStringLiteral("EXTENSAO"), QString())};
}

void TArquivoConfiguracao::gravarFTP(const TDadosFTP& dados) const {
  // The stored URL and port must be read before anything is written; compared afterwards, they
  // would match the new ones.
  TArquivoIni ini = abrir(FCaminho);
  // The key trusted for the old server must not carry over to another one.
  const bool outroServidor =
      ini.lerTexto(SecaoFTP, QStringLiteral("URL"), QString()) != dados.url ||
      ini.lerInteiro(SecaoFTP, QStringLiteral("PORTA"), 0) != dados.porta;
  ini.gravarTexto(SecaoFTP, QStringLiteral("URL"), dados.url);
  ini.gravarInteiro(SecaoFTP, QStringLiteral("PORTA"), dados.porta);
  ini.gravarTexto(SecaoFTP, QStringLiteral("USUARIO"), dados.usuario);
  ini.gravarTexto(SecaoFTP, QStringLiteral("SENHA"), dados.senha);
  ini.gravarBooleano(SecaoFTP, QStringLiteral("MODOPASSIVO"), dados.modoPassivo);
  ini.gravarTexto(SecaoFTP, QStringLiteral("PASTA"), dados.pasta);
  // Example: the same URL with port 21 changed to 2121 sets outroServidor and clears CHAVETLS. The
  // non-empty test skips a save when there is nothing to clear. This method writes neither
  // SERVIDORTLS nor the dados fields chaveTLS and servidorTLS; those have their own methods.
  if (outroServidor && !ini.lerTexto(SecaoFTP, ChaveTLS, QString()).isEmpty())
    ini.gravarTexto(SecaoFTP, ChaveTLS, QString());
}

void TArquivoConfiguracao::gravarChaveTLS(const QString& chave) const {
  abrir(FCaminho).gravarTexto(SecaoFTP, ChaveTLS, chave);
}

void TArquivoConfiguracao::gravarServidorTLS(const QString& servidor) const {
  abrir(FCaminho).gravarTexto(SecaoFTP, ServidorTLS, servidor);
}

void TArquivoConfiguracao::gravarCloud(const TDadosCloud& dados) const {
  TArquivoIni ini = abrir(FCaminho);
  // The enum's ordinal, 0 to 2, stored as an integer. lerCloud reads it back through its low byte.
  ini.gravarInteiro(SecaoCloud, QStringLiteral("TIPO"), static_cast<int>(dados.tipo));
  ini.gravarTexto(SecaoCloud, QStringLiteral("APIKEY"), dados.apiKey);
  ini.gravarTexto(SecaoCloud, QStringLiteral("APISECRET"), dados.apiSecret);
  ini.gravarInteiro(SecaoCloud, QStringLiteral("PORTACLOUD"), dados.portaCallback);
}

void TArquivoConfiguracao::gravarOutrasOpcoes(const TOutrasOpcoes& opcoes) const {
  abrir(FCaminho).gravarTexto(SecaoOutras, QStringLiteral("EXTENSAO"), opcoes.extensao);
}

TEnvioAutomatico TArquivoConfiguracao::lerEnvioAutomatico() const {
  const TArquivoIni ini = abrir(FCaminho);
  TEnvioAutomatico envio;
  envio.ativo = ini.lerBooleano(SecaoEnvio, QStringLiteral("ATIVO"), false);
  envio.pasta = ini.lerTexto(SecaoEnvio, QStringLiteral("PASTA"), QString());
  // For a missing key, the pattern, destination, retry minutes, first wait and generations all
  // pass envio's own initializer value as the default.
  envio.padrao = ini.lerTexto(SecaoEnvio, QStringLiteral("PADRAO"), envio.padrao);
  const QTime horario = QTime::fromString(
      ini.lerTexto(SecaoEnvio, QStringLiteral("HORARIO"), QString()), FormatoHorario);
  // A missing or malformed HORARIO keeps the 23:00 default.
  if (horario.isValid()) envio.horario = horario;
  envio.destino = ini.lerTexto(SecaoEnvio, QStringLiteral("DESTINO"), envio.destino);
  envio.compactar = ini.lerBooleano(SecaoEnvio, QStringLiteral("COMPACTAR"), false);
  // Example: 500 becomes 240, and -3 becomes 0, which means no retry.
  envio.minutosTentativas = std::clamp(
      ini.lerInteiro(SecaoEnvio, QStringLiteral("TEMPOTENTATIVAS"), envio.minutosTentativas), 0,
      MinutosTentativasMaximo);
  // The wait is at least one second: a stored 0 or a negative value reads as 1.
  envio.primeiraEsperaS = std::max(
      1, ini.lerInteiro(SecaoEnvio, QStringLiteral("PRIMEIRAESPERA"), envio.primeiraEsperaS));
  // Example: 0 becomes 1 and 9 becomes 7.
  envio.geracoes = std::clamp(
      ini.lerInteiro(SecaoEnvio, QStringLiteral("GERACOES"), envio.geracoes), 1, GeracoesMaximas);
  envio.avisarSuporte = ini.lerBooleano(SecaoEnvio, QStringLiteral("AVISARSUPORTE"), false);
  return envio;
}

TUltimoEnvio TArquivoConfiguracao::lerUltimoEnvio() const {
  const TArquivoIni ini = abrir(FCaminho);
  TUltimoEnvio envio;
  // Missing or unparsable text gives an invalid QDateTime, which the record takes to mean no
  // upload yet.
  envio.momento = QDateTime::fromString(
      ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMOMOMENTO"), QString()), Qt::ISODate);
  envio.arquivo = ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMOARQUIVO"), QString());
  // The size is kept as text and parsed here because lerInteiro falls back to the default beyond
  // 32 bits, and a 5 GB file would not fit. Unreadable text gives 0.
  envio.tamanho = ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMOTAMANHO"), QString()).toLongLong();
  envio.resultado = ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMORESULTADO"), QString());
  envio.destino = ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMODESTINO"), QString());
  envio.execucao = QDateTime::fromString(
      ini.lerTexto(SecaoEnvio, QStringLiteral("ULTIMAEXECUCAO"), QString()), Qt::ISODate);
  // At least one attempt is reported, even when 0 is stored.
  envio.tentativas =
      std::max(1, ini.lerInteiro(SecaoEnvio, QStringLiteral("ULTIMASTENTATIVAS"), 1));
  return envio;
}

// Values are written as given; checking them is conferirEnvioAutomatico's job, done separately.
void TArquivoConfiguracao::gravarEnvioAutomatico(const TEnvioAutomatico& envio) const {
  TArquivoIni ini = abrir(FCaminho);
  ini.gravarBooleano(SecaoEnvio, QStringLiteral("ATIVO"), envio.ativo);
  ini.gravarTexto(SecaoEnvio, QStringLiteral("PASTA"), envio.pasta);
  ini.gravarTexto(SecaoEnvio, QStringLiteral("PADRAO"), envio.padrao);
  // An invalid time becomes empty text, which lerEnvioAutomatico reads back as the 23:00 default.
  ini.gravarTexto(SecaoEnvio, QStringLiteral("HORARIO"), envio.horario.toString(FormatoHorario));
  ini.gravarTexto(SecaoEnvio, QStringLiteral("DESTINO"), envio.destino);
  ini.gravarBooleano(SecaoEnvio, QStringLiteral("COMPACTAR"), envio.compactar);
  ini.gravarInteiro(SecaoEnvio, QStringLiteral("TEMPOTENTATIVAS"), envio.minutosTentativas);
  ini.gravarInteiro(SecaoEnvio, QStringLiteral("PRIMEIRAESPERA"), envio.primeiraEsperaS);
  ini.gravarInteiro(SecaoEnvio, QStringLiteral("GERACOES"), envio.geracoes);
  ini.gravarBooleano(SecaoEnvio, QStringLiteral("AVISARSUPORTE"), envio.avisarSuporte);
}

// One line each: an error's text may span several.
void TArquivoConfiguracao::gravarUltimoEnvio(const TUltimoEnvio& envio) const {
  TArquivoIni ini = abrir(FCaminho);
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMOMOMENTO"), envio.momento.toString(Qt::ISODate));
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMOARQUIVO"), envio.arquivo);
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMOTAMANHO"), QString::number(envio.tamanho));
  // simplified turns line breaks and runs of spaces into single spaces, so a two-line error is
  // stored on one ini line.
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMORESULTADO"), envio.resultado.simplified());
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMODESTINO"), envio.destino);
  ini.gravarTexto(SecaoEnvio, QStringLiteral("ULTIMAEXECUCAO"),
                  envio.execucao.toString(Qt::ISODate));
  ini.gravarInteiro(SecaoEnvio, QStringLiteral("ULTIMASTENTATIVAS"), envio.tentativas);
}

void TArquivoConfiguracao::gravarUltimaExecucao(const QDateTime& momento) const {
  // Only ULTIMAEXECUCAO changes. A run that found its file already there leaves the rest of the
  // record as it was.
  abrir(FCaminho).gravarTexto(SecaoEnvio, QStringLiteral("ULTIMAEXECUCAO"),
                              momento.toString(Qt::ISODate));
}

void conferirEnvioAutomatico(const TEnvioAutomatico& envio) {
  if (envio.padrao.isEmpty() || envio.padrao.contains(u'/') || envio.padrao.contains(u'\\'))
    throw EUserWarning(QStringLiteral("Padrão de nome inválido: \"%1\". Informe só o nome dos "
                                      "arquivos, como *.fbk.")
                           .arg(envio.padrao));
  // The folder is required only when the upload is on. An empty path and a path that is a file
  // both fail.
  if (envio.ativo && (envio.pasta.isEmpty() || !QFileInfo(envio.pasta).isDir()))
    throw EUserWarning(
        QStringLiteral("Pasta dos backups não encontrada: \"%1\".").arg(envio.pasta));
}

qint32 portaFTPInformada(const QString& texto) {
  if (texto.isEmpty() || texto == QStringLiteral("0")) return PortaFTPPadrao;
  bool ok = false;
  const int porta = texto.toInt(&ok);
  // Examples: "abc" does not parse, and "70000" is out of range. "00" parses to 0 and fails,
  // because only the exact text "0" means the default.
  if (!ok || porta < 1 || porta > 65535)
    throw EUserWarning(
        QStringLiteral("Porta inválida: \"%1\". Informe um número de 1 a 65535.").arg(texto));
  return porta;
}

QString pastaFTPInformada(const QString& texto) {
  // Any non-empty text is kept as typed, with no trimming or checking.
  return texto.isEmpty() ? QStringLiteral("/") : texto;
}
