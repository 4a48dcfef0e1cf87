// The commands an FTP server receives for each operation of the command line, against curl's for
// the same operation on the same server, counted by the server itself (the test peers' record of
// the commands they receive). On a satellite or radio link every command is a round trip, and for
// small operations those, not the bytes, are the wait: each operation's time is also estimated at
// 150 ms of round trip (the time measured here plus 0.15 s a command).
//   bench_comandos INSTALACAO RODADAS
// INSTALACAO holds the program beside a client's system, the maker's server (explicit TLS) in its
// deployment file and the user's own (plain FTP) in its settings; the test peers' state file
// (tests/peers/ftp.sh, started with FTP_REGISTRAR_COMANDOS) comes in TMK_BENCH_FTP.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <cstdio>
#include <exception>
#include <stdexcept>

#include "bench/medicao.h"

namespace {

const QString PastaCliente = QStringLiteral("cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT/");
const QString Nome = QStringLiteral("qmrt_backup.fbk");
constexpr int TamanhoBackup = 3 * 1024 * 1024;
constexpr double IdaEVolta = 0.150;

struct TServidor {
  const char* rotulo;  // "ftp": the user's own server, plain; "ftps": the maker's, explicit TLS
  const char* destino;
  const char* porta;  // its key in the peers' state file
  const char* host;   // as the program's settings name it
  bool tls;
};

const TServidor Servidores[] = {
    {"ftp", "externo", "FTP_PORTA_SIMPLES", "127.0.0.1", false},
    {"ftps", "tamaskel", "FTP_PORTA_EXPLICITO", "localhost", true},
};

// An operation of the command line and curl's doing the same; `alem` counts the commands of the
// checks curl does not make (see figura()).
struct TOperacao {
  const char* nome;
  int alem;
};

// The upload goes under a temporary name, is checked and then renamed: the temporary's size
// before (to resume one an earlier run left), its size after (the check) and RNFR, RNTO. The
// download checks what arrived against the size and time it asked: MDTM.
const TOperacao Operacoes[] = {{"listar", 0}, {"enviar", 4}, {"baixar", 1}};

struct TContagem {
  qsizetype comandos = 0;
  QStringList verbos;
  double segundos = 0;
};

class TBancada {
 public:
  TBancada(const QString& instalacao, int rodadas)
      : FInstalacao(instalacao),
        FRodadas(rodadas),
        FPeers(variavel("TMK_BENCH_FTP"), QSettings::IniFormat) {
    FBackup = FInstalacao.filePath(QStringLiteral("envio/") + Nome);
    FCopia = FInstalacao.filePath(QStringLiteral("copia.fbk"));
    QDir().mkpath(QFileInfo(FBackup).path());
    QFile arquivo(FBackup);
    QByteArray dados(TamanhoBackup, '\0');
    for (qsizetype i = 0; i < dados.size(); ++i) dados[i] = static_cast<char>((i * 7919) >> 3);
    if (!arquivo.open(QIODevice::WriteOnly) || arquivo.write(dados) != dados.size())
      throw std::runtime_error("não foi possível criar o backup enviado");
  }

  void medir(const TServidor& servidor) {
    // The client folder and the backup are there before any count: the clerk's usual case.
    nosso(servidor, "enviar");
    for (const TOperacao& operacao : Operacoes) {
      QList<double> razoes;
      TContagem nossa;
      TContagem dele;
      for (int rodada = 0; rodada < FRodadas; ++rodada) {
        rodadaAlternada(
            rodada, [&] { nossa = nosso(servidor, operacao.nome); },
            [&] { dele = curl(servidor, operacao.nome); });
        razoes << (nossa.segundos + IdaEVolta * static_cast<double>(nossa.comandos)) /
                      (dele.segundos + IdaEVolta * static_cast<double>(dele.comandos));
      }
      figura(servidor, operacao, nossa, dele, razoes);
    }
  }

 private:
  static void figura(const TServidor& servidor, const TOperacao& operacao, const TContagem& nossa,
                     const TContagem& dele, const QList<double>& razoes) {
    const QString sufixo =
        QStringLiteral("%1_%2").arg(QLatin1String(operacao.nome), QLatin1String(servidor.rotulo));
    detalhe(QStringLiteral("%1: %2 comandos (%3), curl %4 (%5)")
                .arg(sufixo)
                .arg(nossa.comandos)
                .arg(nossa.verbos.join(u' '))
                .arg(dele.comandos)
                .arg(dele.verbos.join(u' ')));
    const auto curlN = static_cast<double>(dele.comandos);
    imprimirFigura(QStringLiteral("ftp_commands_ratio_") + sufixo,
                   static_cast<double>(nossa.comandos) / curlN, 3,
                   "<=", (curlN + 2 + operacao.alem) / curlN, 0);
    imprimirFigura(QStringLiteral("ftp_time_at_150ms_rtt_ratio_") + sufixo, mediana(razoes), 3,
                   "<=", std::nullopt, amplitudeInterquartil(razoes));
  }

  TContagem nosso(const TServidor& servidor, const char* operacao) {
    QStringList argumentos{QLatin1String(operacao)};
    if (qstrcmp(operacao, "enviar") == 0) argumentos << FBackup << QStringLiteral("--substituir");
    if (qstrcmp(operacao, "baixar") == 0) {
      QFile::remove(FCopia);
      argumentos << Nome << FCopia;
    }
    argumentos << QStringLiteral("--destino") << QLatin1String(servidor.destino);
    return contar(servidor, [&] {
      return rodarPeer(FInstalacao.filePath(QStringLiteral("FTPTamaskel")), argumentos);
    });
  }

  TContagem curl(const TServidor& servidor, const char* operacao) {
    const QString url = QStringLiteral("ftp://%1:%2/%3")
                            .arg(QLatin1String(servidor.host), valor(servidor.porta), PastaCliente);
    QStringList argumentos{QStringLiteral("-4sS"), QStringLiteral("-K"), QStringLiteral("-")};
    if (servidor.tls)
      argumentos << QStringLiteral("--ssl-reqd") << QStringLiteral("--cacert") << valor("FTP_CA");
    if (qstrcmp(operacao, "listar") == 0) argumentos << url;
    if (qstrcmp(operacao, "enviar") == 0)
      argumentos << QStringLiteral("-T") << FBackup << url + Nome;
    if (qstrcmp(operacao, "baixar") == 0)
      argumentos << QStringLiteral("-o") << FCopia << url + Nome;
    const QByteArray login = configCurl(valor("FTP_USUARIO"), valor("FTP_SENHA_USUARIO"));
    return contar(servidor, [&] { return rodarPeer(QStringLiteral("curl"), argumentos, login); });
  }

  // The server's record of one run: emptied before, read after.
  template <typename Execucao>
  TContagem contar(const TServidor& servidor, Execucao&& execucao) {
    QFile registro(QDir(valor("FTP_COMANDOS")).filePath(QLatin1String(servidor.porta)));
    if (registro.exists() && !registro.resize(0))
      throw std::runtime_error("não foi possível esvaziar o registro de comandos");
    TContagem contagem;
    contagem.segundos = execucao();
    if (!registro.open(QIODevice::ReadOnly))
      throw std::runtime_error("o servidor não registrou comandos");
    for (const QByteArray& linha : registro.readAll().split('\n'))
      if (!linha.isEmpty()) contagem.verbos << QString::fromUtf8(linha.split(' ').first());
    contagem.comandos = contagem.verbos.size();
    return contagem;
  }

  QString valor(const char* chave) const {
    QString texto = FPeers.value(QLatin1String(chave)).toString();
    if (texto.isEmpty()) throw std::runtime_error(std::string("estado dos peers sem ") + chave);
    return texto;
  }

  QDir FInstalacao;
  int FRodadas;
  QSettings FPeers;
  QString FBackup;
  QString FCopia;
};

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication aplicacao(argc, argv);
  const QStringList argumentos = QCoreApplication::arguments();
  if (argumentos.size() != 3) {
    std::fprintf(stderr, "uso: bench_comandos INSTALACAO RODADAS\n");
    return 2;
  }
  try {
    TBancada bancada(argumentos[1], argumentos[2].toInt());
    for (const TServidor& servidor : Servidores) bancada.medir(servidor);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_comandos: %s\n", e.what());
    return 1;
  }
  return 0;
}
