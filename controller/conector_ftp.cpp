#include "controller/conector_ftp.h"

#include "controller/dialogos.h"
#include "net/endereco_servidor.h"
#include "settings/implantacao.h"

namespace {

const QString PrefixoSeguro = QStringLiteral("ftps://");
const QString PrefixoSimples = QStringLiteral("ftp://");
constexpr int PortaFTP = 21;
constexpr int PortaFTPImplicito = 990;

const QString SecaoFTP = QStringLiteral("FTP");

// How the settings name a server that agreed to TLS.
QString servidorTLS(const TConfiguracaoSessaoFTP& sessao) {
  return QStringLiteral("%1:%2").arg(sessao.host.trimmed().toLower()).arg(sessao.porta);
}

// A deployment value "[ftps://]host[:port]": "ftps://" asks for TLS from the first byte, and so
// does port 990; a bare host is reached on 21 with AUTH TLS. The url keeps the scheme, which is
// what tells the session apart.
TDadosFTP servidorFabricante(const QString& valor, const TImplantacao& implantacao) {
  QString endereco = valor.trimmed();
  const bool implicito = endereco.startsWith(PrefixoSeguro, Qt::CaseInsensitive);
  if (implicito)
    endereco.remove(0, PrefixoSeguro.size());
  else if (endereco.startsWith(PrefixoSimples, Qt::CaseInsensitive))
    endereco.remove(0, PrefixoSimples.size());
  const auto [host, porta] = EnderecoServidor(endereco, implicito ? PortaFTPImplicito : PortaFTP);
  if (host.isEmpty())
    throw EUserException(
        QStringLiteral("O endereço do FTP no arquivo de implantação é inválido: %1").arg(valor));
  return {implicito ? PrefixoSeguro + host : host,
          porta,
          implantacao.exigir(SecaoFTP, QStringLiteral("Usuario")),
          implantacao.exigir(SecaoFTP, QStringLiteral("Senha")),
          true,
          QStringLiteral("/"),
          QString(),
          QString()};
}

}  // namespace

TConectorFTP::TConectorFTP(TInstalacao instalacao, IDialogos& dialogos,
                           std::function<void(const QString&)> verbose, bool destinoExplicito)
    : FInstalacao(std::move(instalacao)),
      FDialogos(dialogos),
      Verbose(std::move(verbose)),
      FDestinoExplicito(destinoExplicito) {}

TDadosFTP TConectorFTP::DadosFabricante(const TImplantacao& implantacao) {
  return servidorFabricante(implantacao.exigir(SecaoFTP, QStringLiteral("Host")), implantacao);
}

QString TConectorFTP::HostFabricante(const TImplantacao& implantacao) {
  return EnderecoServidor(implantacao.valor(SecaoFTP, QStringLiteral("Host")), PortaFTP).host;
}

void TConectorFTP::ConectarFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados, TOrigemFTP origem) {
  FCertificadoRecusado = false;
  try {
    AbrirConexaoFTP(ftp, dados, origem);
  } catch (const ECancelado&) {
    throw;
  } catch (const std::exception&) {
    ftp.desconectar();
    AbrirConexaoFTP(ftp, dados, origem);
  }
}

// The maker's servers always speak TLS: from the first byte for "ftps://" or port 990, AUTH TLS
// otherwise, and a server that refuses it gets no login. The user's own server keeps its choice:
// secure for "ftps://" and port 990, otherwise TLS when the server offers it. Once its key is
// trusted or it agreed to TLS, a refusal of AUTH is someone in between: no login goes in clear.
TConfiguracaoSessaoFTP TConectorFTP::SessaoFTP(const TDadosFTP& dados, TOrigemFTP origem) const {
  TConfiguracaoSessaoFTP sessao;
  sessao.host = QString(dados.url).remove(PrefixoSeguro, Qt::CaseInsensitive);
  sessao.porta = dados.porta;
  const bool prefixoSeguro = dados.url.startsWith(PrefixoSeguro, Qt::CaseInsensitive);
  const bool implicito =
      dados.porta == PortaFTPImplicito || (origem == TOrigemFTP::Fabricante && prefixoSeguro);
  const bool tlsConhecido = origem == TOrigemFTP::Externo &&
                            (!dados.chaveTLS.isEmpty() || dados.servidorTLS == servidorTLS(sessao));
  const bool seguro =
      origem == TOrigemFTP::Fabricante || prefixoSeguro || implicito || tlsConhecido;
  if (!seguro && !dados.modoPassivo)
    throw EFTPErro(QStringLiteral(
        "Conexão ativa não é permitida sem TLS: marque \"Modo Passivo\" nas configurações."));
  sessao.tls = implicito ? TModoTLS::Implicito : seguro ? TModoTLS::Explicito : TModoTLS::Opcional;
  sessao.usuario = dados.usuario;
  sessao.senha = dados.senha;
  sessao.modoPassivo = dados.modoPassivo;
  if (origem == TOrigemFTP::Fabricante)
    sessao.certificadoCA =
        FInstalacao.implantacao().valor(SecaoFTP, QStringLiteral("CertificadoCA"));
  else
    sessao.chavePublicaFixa = dados.chaveTLS;
  return sessao;
}

void TConectorFTP::AbrirConexaoFTP(TArmazenamentoFTP& ftp, const TDadosFTP& dados,
                                   TOrigemFTP origem) {
  const TConfiguracaoSessaoFTP sessao = SessaoFTP(dados, origem);
  Verbose(QStringLiteral("Tentando conectar no endereço principal do FTP"));
  try {
    Verbose(QStringLiteral("Host: ") + dados.url);
    Verbose(QStringLiteral("Porta: ") + QString::number(dados.porta));
    ConectarConfiando(ftp, sessao, sessao.host, origem);
    Verbose(QStringLiteral("FTP Conectado"));
    if (!ftp.criptografado())
      Verbose(
          QStringLiteral("Atenção: o servidor não oferece TLS; usuário, senha e arquivos "
                         "trafegam sem criptografia."));
    else if (origem == TOrigemFTP::Externo && dados.servidorTLS != servidorTLS(sessao))
      FInstalacao.configuracao().gravarServidorTLS(servidorTLS(sessao));
    Verbose(QStringLiteral("Acessando a Pasta: ") + dados.pasta);
    ftp.entrar(dados.pasta);
    Verbose(QStringLiteral("Acesso realizado"));
  } catch (const ECancelado&) {
    throw;
  } catch (const Exception& e) {
    Verbose(e.mensagem());
    // A login that worked but a folder that did not: leave before trying again.
    ftp.desconectar();
    if (FDestinoExplicito && origem == TOrigemFTP::Externo) throw;
    ConectarAlternativo(ftp);
  }
}

// The maker's alternate host (its primary one when the installation has a single server), with
// the maker's own account and TLS rules, whatever server the attempt before was for.
void TConectorFTP::ConectarAlternativo(TArmazenamentoFTP& ftp) {
  Verbose(QStringLiteral("Tentando conectar no endereço alternativo do FTP"));
  const TImplantacao implantacao = FInstalacao.implantacao();
  QString alternativo = implantacao.valor(SecaoFTP, QStringLiteral("HostAlternativo"));
  if (alternativo.trimmed().isEmpty())
    alternativo = implantacao.exigir(SecaoFTP, QStringLiteral("Host"));
  const TConfiguracaoSessaoFTP sessao =
      SessaoFTP(servidorFabricante(alternativo, implantacao), TOrigemFTP::Fabricante);
  // Links name the server that holds the files.
  ftp.conectar(sessao, sessao.host);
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
    FInstalacao.configuracao().gravarChaveTLS(e.chavePublica());
    TConfiguracaoSessaoFTP confiavel = sessao;
    confiavel.chavePublicaFixa = e.chavePublica();
    ftp.conectar(confiavel, endereco);
  }
}
