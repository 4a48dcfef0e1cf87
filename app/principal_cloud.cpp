// Cloud drives: connecting one, testing a drive's key from its settings page, and the manual
// that tells how to register a key.
#include <QCoreApplication>
#include <QPushButton>
#include <QSaveFile>

#include "app/espera_autorizacao.h"
#include "app/paginas_configuracao.h"
#include "app/principal.h"
#include "cloud/cliente_http.h"
#include "cloud/fabrica_nuvem.h"
#include "settings/implantacao.h"

namespace {

const QString CaminhoManual = QStringLiteral("/Web/ZEV/downloadfiles/Manuais/ManualCloud.pdf");
const QString ArquivoManual = QStringLiteral("Manual de Integração com Cloud.pdf");

// The maker's web server: its host as [WEB] Host gives it, HTTP unless it names a scheme.
QString enderecoManual() {
  const QString host = TImplantacao().exigir(QStringLiteral("WEB"), QStringLiteral("Host"));
  const QString base =
      host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host;
  return base + CaminhoManual;
}

}  // namespace

void TfPrincipal::mmCloudClick() {
  ConectarCloud(TArquivoConfiguracao().lerCloud());
}

void TfPrincipal::ConectarCloud(const TDadosCloud& dados) {
  std::shared_ptr<IZEVCloudFNC> cloud = ConectarDrive(dados);
  if (!cloud) {
    Verbose(QStringLiteral("Autorização do Cloud não concluída."));
    return;
  }
  FArmazenamento->desconectar();
  UsarArmazenamento(cloud);
  btnViewFiles->setEnabled(true);
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("Cloud conectado com sucesso."));
  AbrirPastaCliente();
}

std::shared_ptr<IZEVCloudFNC> TfPrincipal::ConectarDrive(const TDadosCloud& dados) {
  std::shared_ptr<IZEVCloudFNC> cloud =
      CriarCloud(dados.tipo, TEnderecosNuvem::daImplantacao(TImplantacao()),
                 QCoreApplication::applicationDirPath());
  cloud->SetAppKey(dados.apiKey);
  cloud->SetAppSecret(dados.apiSecret);
  cloud->SetPortaCallback(dados.portaCallback);
  TEsperaAutorizacao espera(*FDialogos, this);
  return cloud->conectar(espera) ? cloud : nullptr;
}

// Tests the values on the page, saved or not; the storage in use stays. The tokens it obtains
// let a later connection to the same drive skip the browser.
void TfPrincipal::btnTestarCloudClick() {
  const TDadosCloud dados = tsCloud->dados();
  if (dados.apiKey.isEmpty() || dados.apiSecret.isEmpty()) return;
  if (ConectarDrive(dados))
    FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                        QStringLiteral("Cloud conectado com sucesso."));
}

void TfPrincipal::SpeedButton1Click() {
  const QString caminho = QCoreApplication::applicationDirPath() + u'/' + ArquivoManual;
  BaixarArquivoHTTP(enderecoManual(), caminho);
  FDialogos->abrirNoDesktop(QUrl::fromLocalFile(caminho));
}

// Fetched beside the target and put in its place only whole: a failure keeps the previous file.
void TfPrincipal::BaixarArquivoHTTP(const QString& endereco, const QString& caminho) {
  const QString falha = QStringLiteral("Falha ao realizar download do arquivo ") + endereco;
  QSaveFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly)) throw EUserException(falha);
  TPedidoHttp pedido;
  pedido.url = endereco;
  pedido.destino = &arquivo;
  bool baixado = false;
  try {
    TClienteHttp cliente(
        TImplantacao().valor(QStringLiteral("WEB"), QStringLiteral("CertificadoCA")));
    baixado = cliente.executar(pedido).status == 200 && arquivo.commit();
  } catch (const Exception& e) {
    throw EUserException(falha + u'\n' + e.mensagem());
  }
  if (!baixado) throw EUserException(falha);
}
