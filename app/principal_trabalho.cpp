// What the controller reports, as the window shows it: the status log, the busy panel, the file
// list, the client's name and the corrupted-database pages; and the uploads and downloads, whose
// files the window asks for.
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "app/lista_arquivos.h"
#include "app/log_status.h"
#include "app/paginas_base_corrompida.h"
#include "app/painel_progresso.h"
#include "app/principal.h"

namespace {

// A job that moved no file (a connection, a name refused, a link) ends without "transferência".
QString textoFimTrabalho(TFimTrabalho fim, bool houveTransferencia) {
  // For example, a failed connection with no file moved shows "Operação não concluída"; a failed
  // upload shows "Falha na transferência".
  switch (fim) {
    case TFimTrabalho::Cancelado:
      return houveTransferencia ? QStringLiteral("Transferência cancelada")
                                : QStringLiteral("Operação cancelada");
    case TFimTrabalho::Falhou:
      return houveTransferencia ? QStringLiteral("Falha na transferência")
                                : QStringLiteral("Operação não concluída");
    default:
      return QStringLiteral("Concluído");
  }
}

}  // namespace

// Call after CriarControles: pnlAguarde, pnlCliente and tsArquivos receive signals directly and
// must already exist.
void TfPrincipal::LigarControlador() {
  TControlador* c = FControlador.get();
  connect(c, &TControlador::estadoMudou, this, &TfPrincipal::AtualizarControles);
  connect(c, &TControlador::nota, this, &TfPrincipal::Verbose);
  connect(c, &TControlador::falha, this, &TfPrincipal::ApplicationEvents1Exception);
  connect(c, &TControlador::trabalhoIniciado, this, &TfPrincipal::TrabalhoIniciado);
  connect(c, &TControlador::trabalhoTerminado, this, &TfPrincipal::TrabalhoTerminado);
  connect(c, &TControlador::transferenciaIniciada, this, &TfPrincipal::TransferenciaIniciada);
  // Progress goes straight to the panel, and the client caption straight to the label, without
  // passing through the window.
  connect(c, &TControlador::transferenciaAvancou, pnlAguarde, &TPainelProgresso::avancar);
  connect(c, &TControlador::clienteIdentificado, pnlCliente, &QLabel::setText);
  connect(c, &TControlador::modoBaseCorrompida, this, &TfPrincipal::EntrarModoBaseCorrompida);
  connect(c, &TControlador::listagem, this, &TfPrincipal::MostrarListagem);
  connect(c, &TControlador::listaLimpa, tsArquivos, &TListaArquivos::limpar);
  connect(c, &TControlador::arquivoExcluido, tsArquivos, &TListaArquivos::remover);
  connect(c, &TControlador::pedirNomeBaseCorrompida, this,
          [this] { MostrarPagina(tsDownloadCorrompida); });
  connect(c, &TControlador::baseCorrompidaEnviada, this, &TfPrincipal::MostrarEnvioBaseCorrompida);
}

// Asked only while no job runs: a click that reaches here during one opens no dialog.
void TfPrincipal::EnviarArquivo() {
  // The busy flag is read from the controller's current state.
  if (FControlador->estado().ocupado) return;
  const TInstalacao& instalacao = FControlador->instalacao();
  const QString arquivo =
      FDialogos->abrirArquivo(QStringLiteral("Selecione o Arquivo"), instalacao.pastaPrograma(),
                              FiltroEnvio(instalacao.configuracao()));
  // An empty path means the dialog was cancelled; the compress choice is read at the moment of the
  // request.
  if (!arquivo.isEmpty()) FControlador->enviar({arquivo, cbCompactar->isChecked()});
}

void TfPrincipal::BaixarArquivo(const QString& nome) {
  if (FControlador->estado().ocupado) return;
  const QString local = FDialogos->salvarArquivo(QStringLiteral("Salvar Arquivo"), QString(),
                                                 NomeLocalSugerido(nome));
  // An empty local path means the user cancelled, and nothing is requested.
  if (!local.isEmpty()) FControlador->baixar({nome, local});
}

void TfPrincipal::Verbose(const QString& texto) {
  memoLog->acrescentar(texto);
}

void TfPrincipal::TrabalhoIniciado(const QString& descricao) {
  // A job with an empty description runs without the panel, and TrabalhoTerminado then ignores its
  // end.
  FPainelNoTrabalho = !descricao.isEmpty();
  // Cleared for each job, so a transfer from an earlier job does not change this job's closing
  // words.
  FTransferenciaNoTrabalho = false;
  if (FPainelNoTrabalho) pnlAguarde->iniciar(descricao, 0);
}

// The panel is started with the transfer's total even when the job began without one.
void TfPrincipal::TransferenciaIniciada(TSentido sentido, qint64 total) {
  FTransferenciaNoTrabalho = true;
  pnlAguarde->iniciar(sentido == TSentido::Envio ? QStringLiteral("Aguarde, enviando arquivo...")
                                                 : QStringLiteral("Aguarde, baixando arquivo..."),
                      total);
}

void TfPrincipal::TrabalhoTerminado(TFimTrabalho fim) {
  // The flag is cleared before concluding, so only the first end of a job reaches the panel.
  if (!FPainelNoTrabalho) return;
  FPainelNoTrabalho = false;
  pnlAguarde->concluir(textoFimTrabalho(fim, FTransferenciaNoTrabalho));
}

// This version changes only the captions; session state and the folder are left untouched.
void TfPrincipal::EntrarModoBaseCorrompida() {
  pnlCliente->setText(QStringLiteral("Base Corrompida"));
  btnViewFiles->setText(QStringLiteral("Baixar Base Corrompida"));
  btnUpload->setText(QStringLiteral("Enviar Base Corrompida"));
}

void TfPrincipal::MostrarListagem(const QList<TItemRemoto>& itens) {
  tsArquivos->preencher(itens);
  MostrarPagina(tsArquivos);
}

// Both pages get the name, so the download page offers the file that was just sent.
void TfPrincipal::MostrarEnvioBaseCorrompida(const QString& nome) {
  tsUploadCorrompida->setNomeEnviado(nome);
  tsDownloadCorrompida->setNomeArquivo(nome);
  MostrarPagina(tsUploadCorrompida);
}
