/*
 * Reads the FTP peers' ports, accounts and paths from their state file, then makes the accounts
 * and folders particular to this process by suffixing its PID, and raises an error through
 * TEstadoPeer when a required value is missing.
 */
#include "comum/ftp_teste.h"

#include <QCoreApplication>
#include <QDir>

#include "comum/estado_peer.h"

TServidoresFTPTeste::TServidoresFTPTeste() {
  const TEstadoPeer estado("ftp", "servidores FTP de teste não iniciados");
  portaSimples = estado.porta("FTP_PORTA_SIMPLES");
  portaExplicito = estado.porta("FTP_PORTA_EXPLICITO");
  portaImplicito = estado.porta("FTP_PORTA_IMPLICITO");
  portaSemMLSD = estado.porta("FTP_PORTA_SEM_MLSD");
  portaOciosa = estado.porta("FTP_PORTA_OCIOSA");
  portaQueda = estado.porta("FTP_PORTA_QUEDA");
  portaParada = estado.porta("FTP_PORTA_PARADA");
  portaHash = estado.porta("FTP_PORTA_HASH");
  portaHashErrado = estado.porta("FTP_PORTA_HASH_ERRADO");
  portaSemTamanho = estado.porta("FTP_PORTA_SEM_TAMANHO");
  portaInstavel = estado.porta("FTP_PORTA_INSTAVEL");
  usuario = estado.texto("FTP_USUARIO");
  senhaUsuario = estado.texto("FTP_SENHA_USUARIO");
  leitor = estado.texto("FTP_LEITOR");
  senhaLeitor = estado.texto("FTP_SENHA_LEITOR");
  home = estado.caminho("FTP_HOME");
  contagem = estado.caminho("FTP_CONTAGEM");
  certificadoCA = estado.caminho("FTP_CA");
  chavePublica = estado.texto("FTP_CHAVE_PUBLICA");
  impressaoDigital = estado.texto("FTP_IMPRESSAO_DIGITAL");
  // Each test process logs in as a user of its own, whose "/" is a folder of its own below home.
  const QString marca = QString::number(QCoreApplication::applicationPid());
  // Example with PID 4242 and FTP_USUARIO "tmk": usuario becomes "tmk-4242", contagem gets
  // "/tmk-4242" after the suffix, and home gets "/4242".
  usuario += u'-' + marca;
  leitor += u'-' + marca;
  contagem += u'/' + usuario;
  // An empty home stays empty so the check below reports it, rather than becoming "/4242".
  if (!home.isEmpty()) {
    home += u'/' + marca;
    QDir().mkpath(home);
  }
  // usuario and leitor are never empty here after the suffix, and certificadoCA and
  // impressaoDigital are not checked.
  if (!portaSimples || !portaExplicito || !portaImplicito || !portaSemMLSD || !portaOciosa ||
      !portaQueda || !portaParada || !portaHash || !portaHashErrado || !portaSemTamanho ||
      !portaInstavel || contagem.isEmpty() || senhaUsuario.isEmpty() || senhaLeitor.isEmpty() ||
      home.isEmpty() || chavePublica.isEmpty())
    estado.incompleto();
}
