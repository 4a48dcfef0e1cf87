// Connecting: the maker's FTP server or the user's own; the session replaces the one in use.
#include <QCloseEvent>
#include <QPushButton>

#include "app/principal.h"
#include "settings/configuracao.h"

void TfPrincipal::closeEvent(QCloseEvent* evento) {
  // A failing disconnect is reported through the guard but never stops the window from closing,
  // because the event is accepted either way.
  Guardar([this] { FormClose(); });
  evento->accept();
}

void TfPrincipal::FormClose() {
  if (FArmazenamento->conectado()) FArmazenamento->desconectar();
}

void TfPrincipal::mmFTPTamaskelClick() {
  ConectarFTP(TConectorFTP::DadosFabricante(), TOrigemFTP::Fabricante);
}

void TfPrincipal::mmFTPExternoClick() {
  ConectarFTP(TArquivoConfiguracao().lerFTP(), TOrigemFTP::Externo);
}

void TfPrincipal::ConectarFTP(const TDadosFTP& dados, TOrigemFTP origem) {
  if (dados.url.isEmpty()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("FTP não configurado."));
    return;
  }
  // The session in use is dropped before the new one is tried, so a failed attempt leaves none
  // connected.
  FArmazenamento->desconectar();
  auto ftp = std::make_shared<TArmazenamentoFTP>(this);
  ftp->setEspera([this] { return EsperarRede(); });
  // Records which buttons were enabled, so the catch below can put them back.
  const bool atualizar = btnViewFiles->isEnabled();
  const bool enviar = btnUpload->isEnabled();
  try {
    // The busy panel covers only the connect and goes away when this scope ends.
    const TTransferenciaEmCurso conexao(*this, QStringLiteral("Conectando..."), 0);
    TConectorFTP conector(*FDialogos, [this](const QString& texto) { Verbose(texto); });
    conector.ConectarFTP(*ftp, dados, origem);
  } catch (...) {
    // The busy panel unlocked the top bar; without a session it stays as it was.
    btnViewFiles->setEnabled(atualizar);
    btnUpload->setEnabled(enviar);
    // Rethrown so the failure reaches the guard and is reported.
    throw;
  }
  UsarArmazenamento(ftp);
  btnViewFiles->setEnabled(true);
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("FTP conectado com sucesso."));
  AbrirPastaCliente();
}

void TfPrincipal::UsarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> armazenamento) {
  FArmazenamento = std::move(armazenamento);
  // Every new storage gets the window as its job-event receiver and the network wait. Without
  // these it would report nothing.
  FArmazenamento->setEventosTrabalho(this);
  FArmazenamento->setEspera([this] { return EsperarRede(); });
}
