#include "app/conector_ftp.h"

#include "app/dialogos.h"
#include "net/endereco_servidor.h"
#include "settings/implantacao.h"

namespace {

const QString PrefixoSeguro = QStringLiteral("ftps://");
constexpr int PortaFTP = 21;
constexpr int PortaFTPImplicito = 990;

QString hostFabricante(const QString& chave) {
  return EnderecoServidor(TImplantacao().valor(QStringLiteral("FTP"), chave), PortaFTP).host;
}

// The maker's alternate host, or its primary one when the installation has a single server.
QString hostAlternativo() {
  const QString alternativo = hostFabricante(QStringLiteral("HostAlternativo"));
  return alternativo.isEmpty() ? hostFabricante(QStringLiteral("Host")) : alternativo;
}

}  // namespace

TConectorFTP::TConectorFTP(IDialogos& dialogos, std::function<void(const QString&)> verbose)
    : FDialogos(dialogos), Verbose(std::move(verbose)) {}

TDadosFTP TConectorFTP::DadosFabricante() {
  const TImplantacao implantacao;
  const auto [host, porta] =
      EnderecoServidor(implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Host")), PortaFTP);
  return {host,
          porta,
          implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Usuario")),
          implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Senha")),
          true,
          QStringLiteral("/"),
          QString()};
}

void TConectorFTP::ConectarFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados, TOrigemFTP origem) {
  FCertificadoRecusado = false;
  try {
    AbrirConexaoFTP(ftp, dados, origem);
  } catch (const std::exception&) {
    ftp.desconectar();
    AbrirConexaoFTP(ftp, dados, origem);
  }
}

// Secure mode for "ftps://" addresses and port 990; plain mode still asks for TLS and goes on
// without it only when the server has none.
TConfiguracaoSessaoFTP TConectorFTP::SessaoFTP(const TDadosFTP& dados, TOrigemFTP origem) {
  TConfiguracaoSessaoFTP sessao;
  const bool seguro =
      dados.url.contains(PrefixoSeguro, Qt::CaseInsensitive) || dados.porta == PortaFTPImplicito;
  if (!seguro && !dados.modoPassivo)
    throw EFTPErro(QStringLiteral(
        "Conexão ativa não é permitida sem TLS: marque \"Modo Passivo\" nas configurações."));
  sessao.tls = !seguro                            ? TModoTLS::Opcional
               : dados.porta == PortaFTPImplicito ? TModoTLS::Implicito
                                                  : TModoTLS::Explicito;
  sessao.host = QString(dados.url).remove(PrefixoSeguro, Qt::CaseInsensitive);
  sessao.porta = dados.porta;
  sessao.usuario = dados.usuario;
  sessao.senha = dados.senha;
  sessao.modoPassivo = dados.modoPassivo;
  if (origem == TOrigemFTP::Fabricante)
    sessao.certificadoCA =
        TImplantacao().valor(QStringLiteral("FTP"), QStringLiteral("CertificadoCA"));
  else
    sessao.chavePublicaFixa = dados.chaveTLS;
  return sessao;
}

void TConectorFTP::AbrirConexaoFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados,
                                   TOrigemFTP origem) {
  TConfiguracaoSessaoFTP sessao = SessaoFTP(dados, origem);
  Verbose(QStringLiteral("Tentando conectar no endereço principal do FTP"));
  try {
    Verbose(QStringLiteral("Host: ") + dados.url);
    Verbose(QStringLiteral("Porta: ") + QString::number(dados.porta));
    ConectarConfiando(ftp, sessao, dados.url, origem);
    Verbose(QStringLiteral("FTP Conectado"));
    Verbose(QStringLiteral("Acessando a Pasta: ") + dados.pasta);
    ftp.entrar(dados.pasta);
    Verbose(QStringLiteral("Acesso realizado"));
  } catch (const Exception& e) {
    Verbose(e.mensagem());
    Verbose(QStringLiteral("Tentando conectar no endereço alternativo do FTP"));
    // A login that worked but a folder that did not: leave before trying again.
    ftp.desconectar();
    sessao.host = hostAlternativo();
    // Links go on naming the host the user chose, whichever of the two answered.
    ftp.conectar(sessao, dados.url);
  }
}

// The user's own server may carry a certificate no authority signs: the user decides once, on
// its fingerprint, and from then on only that key is accepted.
void TConectorFTP::ConectarConfiando(TArmazenamentoFTP& ftp, const TConfiguracaoSessaoFTP& sessao,
                                     const QString& endereco, TOrigemFTP origem) {
  try {
    ftp.conectar(sessao, endereco);
  } catch (const EFTPCertificadoNaoConfiavel& e) {
    if (origem != TOrigemFTP::Externo || !sessao.chavePublicaFixa.isEmpty() || FCertificadoRecusado)
      throw;
    const QString pergunta =
        QStringLiteral(
            "O certificado do servidor %1 não é reconhecido por nenhuma autoridade.\n"
            "Impressão digital SHA-256:\n%2\n\nConfiar neste servidor?")
            .arg(sessao.host, e.impressaoDigital());
    FCertificadoRecusado =
        !FDialogos.pergunta(QStringLiteral("Certificado não confiável"), pergunta);
    if (FCertificadoRecusado) throw;
    TArquivoConfiguracao().gravarChaveTLS(e.chavePublica());
    TConfiguracaoSessaoFTP confiavel = sessao;
    confiavel.chavePublicaFixa = e.chavePublica();
    ftp.conectar(confiavel, endereco);
  }
}
