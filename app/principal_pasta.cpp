// The client folder on the server and its listing.
#include <QHeaderView>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "app/principal.h"
#include "support/formato_listagem.h"

namespace {

// Servers say in many words that a folder is already there.
bool pastaJaExiste(const QString& mensagem) {
  const QString texto = mensagem.trimmed().toLower();
  return texto.isEmpty() || texto == QLatin1String("create directory operation failed.") ||
         texto.contains(QLatin1String("file exists")) ||
         texto.contains(QLatin1String("arquivo existe")) ||
         texto.contains(QLatin1String("directory already exists")) ||
         texto.contains(QLatin1String("empty"));
}

}  // namespace

void TfPrincipal::AbrirPastaCliente() {
  if (Fdirectory.isEmpty()) CarregarDadosCliente();
  if (FbaseCorrompida) {
    PageControl1->setCurrentWidget(TabSheet2);
    return;
  }
  try {
    AtualizarLista(FIsCloud);
  } catch (const Exception& e) {
    if (!e.mensagem().toLower().contains(QLatin1String("no such file or directory")))
      Verbose(e.mensagem());
  }
  btnUpload->setEnabled(true);
  btnEnviarEmail->setEnabled(true);
}

void TfPrincipal::CriarPastaCliente() {
  if (Fdirectory.isEmpty()) CarregarDadosCliente();
  if (IdFTP1->pastaAtual().contains(Fdirectory)) return;
  Verbose(QStringLiteral("Criando Pasta do Cliente"));
  for (const QString& pasta : Fdirectory.split(u'/', Qt::SkipEmptyParts)) EntrarCriandoPasta(pasta);
  Verbose(QStringLiteral("Pasta do Cliente Criada com Sucesso"));
}

void TfPrincipal::EntrarCriandoPasta(const QString& pasta) {
  try {
    IdFTP1->criarPasta(pasta);
  } catch (const EFTPErro& e) {
    if (!pastaJaExiste(e.mensagem())) {
      // Some servers refuse MKD on an existing folder in words of their own: entering it tells.
      const std::exception_ptr recusa = std::current_exception();
      try {
        IdFTP1->mudarPasta(pasta);
        return;
      } catch (const EFTPErro&) {
        IdFTP1->desconectar();
        std::rethrow_exception(recusa);
      }
    }
  }
  IdFTP1->mudarPasta(pasta);
}

void TfPrincipal::AtualizarLista(bool /*isCloud*/) {
  DesativarEventosTransferencia();
  ListView1->setRowCount(0);
  ListView1->setUpdatesEnabled(false);
  try {
    if (IdFTP1->pastaAtual() != Fdirectory) CriarPastaCliente();
    const QList<TEntradaFTP> entradas = IdFTP1->listar();
    const TFormatoListagem formato;
    ListView1->setRowCount(static_cast<int>(entradas.size()));
    int linha = 0;
    for (const TEntradaFTP& entrada : entradas) {
      if (entrada.nome == QLatin1String(".") || entrada.nome == QLatin1String("..")) continue;
      PreencherItemFTP(entrada, linha++, formato);
    }
    ListView1->setRowCount(linha);
    PageControl1->setCurrentWidget(TabSheet1);
  } catch (const std::exception&) {
    ListView1->setRowCount(0);
    IdFTP1->desconectar();
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Erro ao atualizar a pasta. FTP desconectado"));
  }
  ListView1->setUpdatesEnabled(true);
  ListView1->horizontalHeader()->resizeSections(QHeaderView::Interactive);
  AtivarEventosTransferencia();
}

void TfPrincipal::PreencherItemFTP(const TEntradaFTP& entrada, int linha,
                                   const TFormatoListagem& formato) {
  auto* nome = new QTableWidgetItem(entrada.nome);
  nome->setData(Qt::UserRole, entrada.tamanho);
  auto* tamanho = new QTableWidgetItem(formato.tamanho(entrada.tamanho));
  tamanho->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* momento = new QTableWidgetItem(formato.dataHora(entrada.modificacao));
  momento->setTextAlignment(Qt::AlignCenter);
  ListView1->setItem(linha, 0, nome);
  ListView1->setItem(linha, 1, tamanho);
  ListView1->setItem(linha, 2, momento);
}

void TfPrincipal::VerificarSelecao() {
  if (LinhaSelecionada()) return;
  if (ListView1->rowCount() != 1) throw EUserWarning(QStringLiteral("Selecione um arquivo"));
  ListView1->selectRow(0);
}

QString TfPrincipal::NomeSelecionado() const {
  return ListView1->item(ListView1->selectedItems().first()->row(), 0)->text();
}
