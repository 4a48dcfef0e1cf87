// The client folder in the storage and its listing.
#include <QPushButton>
#include <QTabWidget>

#include "app/lista_arquivos.h"
#include "app/paginas_base_corrompida.h"
#include "app/principal.h"

void TfPrincipal::AbrirPastaCliente() {
  // An empty folder means the client has not been read yet; loading it always sets a folder,
  // either the client's or the corrupted one.
  if (FSessao.pasta.isEmpty()) CarregarDadosCliente();
  // In corrupted mode no listing is made, and the upload and e-mail buttons are left as they are.
  if (FSessao.baseCorrompida) {
    MostrarPagina(tsDownloadCorrompida);
    return;
  }
  try {
    AtualizarLista();
  } catch (const Exception& e) {
    // A missing-folder message is not logged; the buttons below are enabled either way.
    if (!e.mensagem().toLower().contains(QLatin1String("no such file or directory")))
      Verbose(e.mensagem());
  }
  btnUpload->setEnabled(true);
  btnEnviarEmail->setEnabled(true);
}

void TfPrincipal::CriarPastaCliente() {
  if (FSessao.pasta.isEmpty()) CarregarDadosCliente();
  FArmazenamento->abrirPasta(FSessao.pasta);
}

void TfPrincipal::AtualizarLista() {
  // The list is cleared first, so a failed refresh leaves it empty rather than stale.
  tsArquivos->limpar();
  try {
    CriarPastaCliente();
    tsArquivos->preencher(FArmazenamento->listar());
    MostrarPagina(tsArquivos);
  } catch (const std::exception&) {
    tsArquivos->limpar();
    // Any failure disconnects the storage, and the message names it.
    FArmazenamento->desconectar();
    FDialogos->mensagem(
        TTipoMensagem::Erro, TituloAplicacao(),
        QStringLiteral("Erro ao atualizar a pasta. %1 desconectado").arg(FArmazenamento->nome()));
  }
}
