// Which system is installed, and who the client is.
#include <QLabel>
#include <QPushButton>

#include "app/principal.h"
#include "identity/conexao.h"
#include "identity/dados_cliente.h"
#include "identity/descoberta.h"

// The installed system must be identified before CarregarDadosCliente runs, since that method
// reads the client through Fsistema.
void TfPrincipal::IdentificarSistema() {
  Verbose(QStringLiteral("Identificando Sistema Tamaskel"));
  Fsistema = TTamaskelConexaoInstalada::Create();
  // kvxOutros is the only result logged as no system found; any other value has an acronym to
  // report.
  if (Fsistema->GetSistema() != kvxOutros)
    Verbose(QStringLiteral("Sistema %1 identificado").arg(Fsistema->GetSiglaSistema()));
  else
    Verbose(QStringLiteral("Nenhum sistema Tamaskel identificado"));
}

void TfPrincipal::CarregarDadosCliente() noexcept {
  Guardar([this] {
    try {
      // The client is read before anything is stored, so a throw here leaves FSessao unchanged and
      // switches the window to corrupted-database mode.
      const TDadosCliente dados = LerDadosCliente(*Fsistema);
      const QString sigla = Fsistema->GetSiglaSistema();
      FSessao.cliente = dados;
      pnlCliente->setText(QStringLiteral("  %1: %2 de %3/%4")
                              .arg(sigla, dados.siglaTipoEntidade, dados.cidade, dados.uf));
      // If PastaCliente throws, the session still ends with a folder: EntrarModoBaseCorrompida
      // sets the shared corrupted one.
      FSessao.pasta = PastaCliente(dados, sigla);
    } catch (const Exception& e) {
      EntrarModoBaseCorrompida(e.mensagem());
    } catch (const std::exception& e) {
      EntrarModoBaseCorrompida(QString::fromLocal8Bit(e.what()));
    }
  });
}

void TfPrincipal::EntrarModoBaseCorrompida(const QString& motivo) {
  Verbose(motivo);
  FSessao.baseCorrompida = true;
  FSessao.pasta = QStringLiteral("/cidades/_corrompida");
  pnlCliente->setText(QStringLiteral("Base Corrompida"));
  btnViewFiles->setText(QStringLiteral("Baixar Base Corrompida"));
  btnUpload->setText(QStringLiteral("Enviar Base Corrompida"));
  // AbrirPastaCliente returns before it enables btnUpload when baseCorrompida is set, so upload is
  // enabled here.
  btnUpload->setEnabled(true);
}
