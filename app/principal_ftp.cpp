// The FTP session: the maker's server or the user's own.
#include <QCloseEvent>
#include <QPushButton>

#include "app/principal.h"
#include "settings/implantacao.h"

namespace {

// Matched case-insensitively when choosing the mode and stripped from the host.
const QString PrefixoSeguro = QStringLiteral("ftps://");
constexpr int PortaFTP = 21;
// Port 990 alone selects implicit TLS, whatever the address says.
constexpr int PortaFTPImplicito = 990;

QString hostFabricante(const QString& chave) {
  // `EnderecoServidor` splits the deployment value into host and port, defaulting to 21; only the
  // host is kept.
  return EnderecoServidor(TImplantacao().valor(QStringLiteral("FTP"), chave), PortaFTP).host;
}

// The maker's alternate host, or its primary one when the installation has a single server.
QString hostAlternativo() {
  const QString alternativo = hostFabricante(QStringLiteral("HostAlternativo"));
  return alternativo.isEmpty() ? hostFabricante(QStringLiteral("Host")) : alternativo;
}

}  // namespace

void TfPrincipal::closeEvent(QCloseEvent* evento) {
  Guardar([this] { FormClose(); });
  evento->accept();
}

void TfPrincipal::FormClose() {
  // Disconnects only a live session.
  if (IdFTP1->conectado()) IdFTP1->desconectar();
}

void TfPrincipal::AtivarEventosTransferencia() {
  // Routes the FTP client's job events to the window; `DesativarEventosTransferencia` stops them
  // with a null receiver.
  IdFTP1->setEventosTrabalho(this);
}

void TfPrincipal::DesativarEventosTransferencia() {
  IdFTP1->setEventosTrabalho(nullptr);
}

void TfPrincipal::mmFTPTamaskelClick() {
  const TImplantacao implantacao;
  // The host value may carry its own port; 21 is used when it names none. The maker's server is
  // always passive and opens at "/".
  const auto [host, porta] =
      EnderecoServidor(implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Host")), PortaFTP);
  const TDadosFTP dados{host,
                        porta,
                        implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Usuario")),
                        implantacao.exigir(QStringLiteral("FTP"), QStringLiteral("Senha")),
                        true,
                        QStringLiteral("/"),
                        QString()};
  ConectarFTP(dados, TOrigemFTP::Fabricante);
}

void TfPrincipal::mmFTPExternoClick() {
  TDadosFTP dados;
  LerConfiguracaoFTP(dados);
  ConectarFTP(dados, TOrigemFTP::Externo);
}

QString TfPrincipal::GetEnderecoFTP() const {
  // With no address recorded yet, the maker's primary host stands in.
  return FURL.isEmpty() ? hostFabricante(QStringLiteral("Host")) : FURL;
}

void TfPrincipal::ConectarFTP(const TDadosFTP& dados, TOrigemFTP origem) {
  if (dados.url.isEmpty()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("FTP não configurado."));
    return;
  }
  if (IdFTP1->conectado()) IdFTP1->desconectar();
  // Reset on each connect, so a trust refusal blocks asking again within the two attempts below
  // but not on a later click.
  FCertificadoRecusado = false;
  // A `std::exception` from the first attempt causes one retry after a full disconnect. A second
  // failure propagates to the caller.
  try {
    AbrirConexaoFTP(dados, origem);
  } catch (const std::exception&) {
    IdFTP1->desconectar();
    AbrirConexaoFTP(dados, origem);
  }
  // Recorded only after an attempt succeeded; the client is then marked as FTP, not cloud.
  FURL = dados.url;
  FIsCloud = false;
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("FTP conectado com sucesso."));
  AbrirPastaCliente();
}

// Secure mode for "ftps://" addresses and port 990; plain mode still asks for TLS and goes on
// without it only when the server has none.
TConfiguracaoSessaoFTP TfPrincipal::SessaoFTP(const TDadosFTP& dados, TOrigemFTP origem) const {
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
  // The maker's server is checked against the deployment's CA. A user's server is checked against
  // the public key pinned earlier, if any.
  if (origem == TOrigemFTP::Fabricante)
    sessao.certificadoCA =
        TImplantacao().valor(QStringLiteral("FTP"), QStringLiteral("CertificadoCA"));
  else
    sessao.chavePublicaFixa = dados.chaveTLS;
  return sessao;
}

void TfPrincipal::AbrirConexaoFTP(const TDadosFTP& dados, TOrigemFTP origem) {
  TConfiguracaoSessaoFTP sessao = SessaoFTP(dados, origem);
  FURL = dados.url;
  Verbose(QStringLiteral("Tentando conectar no endereço principal do FTP"));
  try {
    Verbose(QStringLiteral("Host: ") + dados.url);
    Verbose(QStringLiteral("Porta: ") + QString::number(dados.porta));
    ConectarConfiando(sessao, origem);
    Verbose(QStringLiteral("FTP Conectado"));
    Verbose(QStringLiteral("Acessando a Pasta: ") + dados.pasta);
    IdFTP1->mudarPasta(dados.pasta);
    Verbose(QStringLiteral("Acesso realizado"));
  } catch (const Exception& e) {
    Verbose(e.mensagem());
    Verbose(QStringLiteral("Tentando conectar no endereço alternativo do FTP"));
    // A login that worked but a folder that did not: leave before trying again.
    IdFTP1->desconectar();
    // `FURL` now holds the alternate host, so `GetEnderecoFTP` returns it. It falls back to the
    // primary host only when that is empty too.
    FURL = hostAlternativo();
    sessao.host = GetEnderecoFTP();
    // This second connect keeps the port and TLS mode, asks no trust question and opens no folder.
    // Its exception propagates.
    IdFTP1->conectar(sessao);
  }
  // Reached only after one of the two connects succeeded.
  btnViewFiles->setEnabled(true);
  AtivarEventosTransferencia();
}

// The user's own server may carry a certificate no authority signs: the user decides once, on
// its fingerprint, and from then on only that key is accepted.
void TfPrincipal::ConectarConfiando(const TConfiguracaoSessaoFTP& sessao, TOrigemFTP origem) {
  try {
    IdFTP1->conectar(sessao);
  } catch (const EFTPCertificadoNaoConfiavel& e) {
    // The question is asked only for a user's server that has no pinned key and whose certificate
    // was not already refused during this connect.
    if (origem != TOrigemFTP::Externo || !sessao.chavePublicaFixa.isEmpty() || FCertificadoRecusado)
      throw;
    const QString pergunta =
        QStringLiteral(
            "O certificado do servidor %1 não é reconhecido por nenhuma autoridade.\n"
            "Impressão digital SHA-256:\n%2\n\nConfiar neste servidor?")
            .arg(sessao.host, e.impressaoDigital());
    FCertificadoRecusado =
        !FDialogos->pergunta(QStringLiteral("Certificado não confiável"), pergunta);
    if (FCertificadoRecusado) throw;
    // The key is saved before reconnecting, so it stays stored even if the reconnect below fails.
    TArquivoConfiguracao().gravarChaveTLS(e.chavePublica());
    TConfiguracaoSessaoFTP confiavel = sessao;
    confiavel.chavePublicaFixa = e.chavePublica();
    // Retries with the accepted key pinned. Any other certificate is now refused without a
    // question.
    IdFTP1->conectar(confiavel);
  }
}
