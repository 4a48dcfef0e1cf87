// Upload, download and delete of the client folder's files, and files dropped on the window.
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "app/principal.h"
#include "support/funcoes_api.h"
#include "transfer/validacao_arquivo.h"

namespace {

const QString FiltroBackups =
    QStringLiteral("Arquivos 7z|*.7z|Arquivos ZIP|*.zip|Arquivos FBK|*.fbk|Arquivos RAR|*.rar");

}  // namespace

void TfPrincipal::MontarFiltroExtensao(const QString& extensaoPersonalizada,
                                       QString& extensaoFiltro, QString& nomeExtensao) const {
  if (extensaoPersonalizada.isEmpty()) {
    extensaoFiltro.clear();
    nomeExtensao.clear();
    return;
  }
  extensaoFiltro = QLatin1Char('.') + extensaoPersonalizada;
  nomeExtensao = QStringLiteral("|Arquivos %1|*%2").arg(extensaoPersonalizada, extensaoFiltro);
}

// The name check and, for archives, the look inside; false after telling the user why not.
bool TfPrincipal::ArquivoAceito(const QString& caminho) {
  switch (ValidarArquivo(caminho, FExtensaoFiltro)) {
    case NomeInvalido:
      FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                          QStringLiteral("Nome do arquivo inválido!"));
      return false;
    case SemBancoDeDados:
      FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                          QStringLiteral("O arquivo não contem banco de dados!"));
      return false;
    default:
      return true;
  }
}

void TfPrincipal::btnUploadClick() {
  FNomeExtensao.clear();
  FExtensaoFiltro.clear();
  QString personalizada;
  LerOutrasOpcoes(personalizada);
  MontarFiltroExtensao(personalizada, FExtensaoFiltro, FNomeExtensao);
  const QString arquivo = FDialogos->abrirArquivo(QStringLiteral("Selecione o Arquivo"),
                                                  QCoreApplication::applicationDirPath(),
                                                  FiltroDialogo(FiltroBackups + FNomeExtensao));
  if (arquivo.isEmpty() || !ArquivoAceito(arquivo)) return;
  if (!FIsCloud) CriarPastaCliente();
  bool enviado = true;
  if (FbaseCorrompida)
    EnviarBaseCorrompida(arquivo);
  else
    enviado = EnviarArquivoCliente(arquivo);
  if (!FIsCloud && enviado)
    FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                        QStringLiteral("Arquivo Enviado com Sucesso"));
}

bool TfPrincipal::EnviarArquivoCliente(const QString& caminho) {
  const QString nome = QFileInfo(caminho).fileName();
  if (IdFTP1->tamanho(nome) >= 0 &&
      !FDialogos->pergunta(QStringLiteral("Substituir"),
                           QStringLiteral("O Arquivo Já Existe no FTP. Deseja Substituir?")))
    return false;
  const qint64 tamanho = TamanhoArquivoLocal(caminho);
  {
    const TTransferenciaEmCurso transferencia(*this, QString(), tamanho);
    IdFTP1->enviar(caminho, nome);
  }
  AtualizarLista(FIsCloud);
  return true;
}

// Domain, user and time name the upload; a name already taken gets a number, so no upload
// replaces another.
QString TfPrincipal::NomeUnicoBaseCorrompida(const QString& caminho) {
  const QString base =
      QStringLiteral("%1_%2-%3")
          .arg(TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERDOMAIN")),
               TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERNAME")),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
  const QString arquivo = QFileInfo(caminho).fileName();
  QString nome = base + u'_' + arquivo;
  for (int numero = 2; IdFTP1->tamanho(Fdirectory + u'/' + nome) >= 0; ++numero)
    nome = QStringLiteral("%1-%2_%3").arg(base).arg(numero).arg(arquivo);
  return nome;
}

void TfPrincipal::EnviarBaseCorrompida(const QString& caminho) {
  const QString nome = NomeUnicoBaseCorrompida(caminho);
  edtUploadUniqueName->setText(nome);
  Verbose(nome);
  {
    const TTransferenciaEmCurso transferencia(*this, QString(), TamanhoArquivoLocal(caminho));
    IdFTP1->enviar(caminho, Fdirectory + u'/' + nome);
  }
  edtNomeArquivo->setText(nome);
  PageControl1->setCurrentWidget(TabSheet3);
  btnEnviarEmail->setEnabled(true);
}

void TfPrincipal::btnDownloadSelectedClick() {
  VerificarSelecao();
  BaixarArquivoFTP(NomeSelecionado());
}

void TfPrincipal::btnDownloadFinalClick() {
  if (edtNomeArquivo->text().trimmed().isEmpty())
    throw EUserWarning(QStringLiteral("Informe o nome completo do arquivo"));
  BaixarArquivoFTP(edtNomeArquivo->text());
}

void TfPrincipal::BaixarArquivoFTP(const QString& nome) {
  const QString local = FDialogos->salvarArquivo(QStringLiteral("Salvar Arquivo"), QString(), nome);
  if (local.isEmpty()) return;
  AtivarEventosTransferencia();
  CriarPastaCliente();
  const qint64 tamanho = IdFTP1->tamanho(nome);
  if (tamanho < 0) {
    AtualizarLista(FIsCloud);
    throw EUserException(QStringLiteral("Arquivo Não Encontrado no FTP"));
  }
  if (QFileInfo::exists(local) && !ConfirmarSubstituicaoLocal(local)) return;
  {
    const TTransferenciaEmCurso transferencia(*this, QString(), tamanho);
    IdFTP1->baixar(nome, local);
  }
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("Arquivo Baixado com Sucesso"));
}

bool TfPrincipal::ConfirmarSubstituicaoLocal(const QString& caminho) {
  if (!QFileInfo::exists(caminho)) return false;
  return FDialogos->pergunta(QStringLiteral("Substituir Arquivo Local"),
                             QStringLiteral("Deseja Substituir o Arquivo %1 ?").arg(caminho));
}

// The row goes only once the server confirmed; a refusal is the user's to read.
void TfPrincipal::btnDeleteClick() {
  VerificarSelecao();
  if (!FDialogos->pergunta(QStringLiteral("Excluir"),
                           QStringLiteral("Confirma a Exclusão do Arquivo Selecionado?")))
    return;
  const QString nome = NomeSelecionado();
  try {
    IdFTP1->excluir(nome);
  } catch (const EFTPErro& e) {
    throw EUserException(
        QStringLiteral("Não foi possível excluir o arquivo %1: %2").arg(nome, e.mensagem()));
  }
  ListView1->removeRow(ListView1->selectedItems().first()->row());
}

void TfPrincipal::dragEnterEvent(QDragEnterEvent* evento) {
  if (evento->mimeData()->hasUrls()) evento->acceptProposedAction();
}

void TfPrincipal::dropEvent(QDropEvent* evento) {
  QStringList arquivos;
  for (const QUrl& url : evento->mimeData()->urls())
    if (url.isLocalFile()) arquivos << url.toLocalFile();
  evento->acceptProposedAction();
  Guardar([&] { WMDropFiles(arquivos); });
}

void TfPrincipal::WMDropFiles(const QStringList& arquivos) {
  if (!IdFTP1->conectado()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Conecte ao FTP/Cloud para enviar o arquivo!"));
    return;
  }
  raise();
  activateWindow();
  if (arquivos.size() != 1)
    throw EUserException(QStringLiteral("Apenas Um Arquivo Pode ser Enviado"));
  AbrirPastaCliente();
  const QString& arquivo = arquivos.first();
  const QString tipo = extensaoArquivo(arquivo);
  const bool aceita = tipo == QLatin1String(".zip") || tipo == QLatin1String(".7z") ||
                      tipo == QLatin1String(".fbk") || tipo == FExtensaoFiltro;
  if (!aceita) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Extensão do arquivo inválida!"));
    return;
  }
  if (!ArquivoAceito(arquivo)) return;
  if (FbaseCorrompida)
    EnviarBaseCorrompida(arquivo);
  else
    EnviarArquivoCliente(arquivo);
}
