#include "comum/ftp_teste.h"

#include <QFile>
#include <QSettings>
#include <stdexcept>

TServidoresFTPTeste::TServidoresFTPTeste() {
  const QString arquivo = QStringLiteral(TMK_DIR_PEERS "/ftp.env");
  if (!QFile::exists(arquivo))
    throw std::runtime_error(
        QStringLiteral("servidores FTP de teste não iniciados; rode scripts/test (%1)")
            .arg(arquivo)
            .toStdString());
  const QSettings estado(arquivo, QSettings::IniFormat);
  const auto texto = [&](const char* chave) {
    return estado.value(QLatin1String(chave)).toString();
  };
  const auto porta = [&](const char* chave) { return texto(chave).toUShort(); };
  portaSimples = porta("FTP_PORTA_SIMPLES");
  portaExplicito = porta("FTP_PORTA_EXPLICITO");
  portaImplicito = porta("FTP_PORTA_IMPLICITO");
  portaSemMLSD = porta("FTP_PORTA_SEM_MLSD");
  portaOciosa = porta("FTP_PORTA_OCIOSA");
  usuario = texto("FTP_USUARIO");
  senhaUsuario = texto("FTP_SENHA_USUARIO");
  leitor = texto("FTP_LEITOR");
  senhaLeitor = texto("FTP_SENHA_LEITOR");
  home = texto("FTP_HOME");
  certificadoCA = texto("FTP_CA");
  chavePublica = texto("FTP_CHAVE_PUBLICA");
  impressaoDigital = texto("FTP_IMPRESSAO_DIGITAL");
  if (!portaSimples || !portaExplicito || !portaImplicito || !portaSemMLSD || !portaOciosa ||
      senhaUsuario.isEmpty() || senhaLeitor.isEmpty() || home.isEmpty() || chavePublica.isEmpty())
    throw std::runtime_error(QStringLiteral("%1 incompleto").arg(arquivo).toStdString());
}
