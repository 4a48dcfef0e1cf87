// Upload, download and delete of the client folder's files, and files dropped on the window.
#include <QCoreApplication>
#include <QDateTime>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include "app/lista_arquivos.h"
#include "app/paginas_base_corrompida.h"
#include "app/principal.h"
#include "settings/configuracao.h"
#include "support/funcoes_api.h"
#include "transfer/validacao_arquivo.h"

namespace {

// Pairs of label and pattern separated by "|"; btnUploadClick appends the user's extension before
// FiltroDialogo receives the string.
const QString FiltroBackups =
    QStringLiteral("Arquivos 7z|*.7z|Arquivos ZIP|*.zip|Arquivos FBK|*.fbk|Arquivos RAR|*.rar");

// The user's own extension as the file check takes it (".ext") and as the dialog offers it.
void MontarFiltroExtensao(const QString& extensaoPersonalizada, QString& extensaoFiltro,
                          QString& nomeExtensao) {
  // An empty setting clears both outputs, so a removed extension stops counting at once.
  if (extensaoPersonalizada.isEmpty()) {
    extensaoFiltro.clear();
    nomeExtensao.clear();
    return;
  }
  // For example, "bak" gives ".bak" and "|Arquivos bak|*.bak".
  extensaoFiltro = QLatin1Char('.') + extensaoPersonalizada;
  nomeExtensao = QStringLiteral("|Arquivos %1|*%2").arg(extensaoPersonalizada, extensaoFiltro);
}

// The name's last segment: a save dialog proposes a file in the folder it opens in, never a path
// the server chose.
QString ultimoSegmento(const QString& nome) {
  // Splits on slash or backslash and keeps the last piece: "a/b\\c.fbk" gives "c.fbk", while "."
  // or ".." gives an empty name.
  const QString segmento = nome.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  return segmento == QLatin1String("..") || segmento == QLatin1String(".") ? QString() : segmento;
}

}  // namespace

template <typename Acao>
void TfPrincipal::Transferir(qint64 total, Acao&& acao) {
  // The guard ends the progress display on every exit path; a throw from acao is shown as a
  // failure.
  const TTransferenciaEmCurso transferencia(*this, QString(), total);
  try {
    acao();
  } catch (const EFTPCancelado&) {
    throw;
  } catch (const EUserWarning&) {
    throw;
  } catch (const EUserException&) {
    throw;
  } catch (const Exception& e) {
    throw EUserException(e.mensagem());
  }
}

// The name check and, for archives, the look inside; false after telling the user why not.
bool TfPrincipal::ArquivoAceito(const QString& caminho) {
  // FExtensaoFiltro must be current before this call; btnUploadClick and WMDropFiles set it first.
  // Any other result accepts the file.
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
  // The settings are read again on every click, so a changed extension takes effect on the next
  // upload.
  MontarFiltroExtensao(TArquivoConfiguracao().lerOutrasOpcoes().extensao, FExtensaoFiltro,
                       FNomeExtensao);
  const QString arquivo = FDialogos->abrirArquivo(QStringLiteral("Selecione o Arquivo"),
                                                  QCoreApplication::applicationDirPath(),
                                                  FiltroDialogo(FiltroBackups + FNomeExtensao));
  if (arquivo.isEmpty() || !ArquivoAceito(arquivo)) return;
  // Sending a corrupted base has no refusal path, so its success is assumed unless it throws.
  bool enviado = true;
  if (FSessao.baseCorrompida)
    EnviarBaseCorrompida(arquivo);
  else
    enviado = EnviarArquivoCliente(arquivo);
  // The success message appears only when the storage says uploads are confirmed.
  if (enviado && FArmazenamento->confirmaEnvio())
    FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                        QStringLiteral("Arquivo Enviado com Sucesso"));
}

bool TfPrincipal::EnviarArquivoCliente(const QString& caminho) {
  CriarPastaCliente();
  const QString nome = QFileInfo(caminho).fileName();
  // A size of zero or more means the name already exists remotely; if the user declines to replace
  // it, nothing is sent and false is returned.
  if (FArmazenamento->tamanho(nome) >= 0 &&
      !FDialogos->pergunta(QStringLiteral("Substituir"),
                           QStringLiteral("O Arquivo Já Existe no %1. Deseja Substituir?")
                               .arg(FArmazenamento->nome())))
    return false;
  // The local file's size is the progress total.
  Transferir(TamanhoArquivoLocal(caminho), [&] { FArmazenamento->enviar(caminho, nome); });
  AtualizarLista();
  return true;
}

// Domain, user and time name the upload; a name already taken gets a number, so no upload
// replaces another.
QString TfPrincipal::NomeUnicoBaseCorrompida(const QString& caminho) {
  // With domain D, user U and file qmrt.fbk, the candidates are "D_U-<time>_qmrt.fbk", then
  // "D_U-<time>-2_qmrt.fbk", "-3" and so on.
  const QString base =
      QStringLiteral("%1_%2-%3")
          .arg(TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERDOMAIN")),
               TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERNAME")),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
  const QString arquivo = QFileInfo(caminho).fileName();
  QString nome = base + u'_' + arquivo;
  // The storage is asked about each candidate until one reports a negative size, meaning it is
  // absent.
  for (int numero = 2; FArmazenamento->tamanho(nome) >= 0; ++numero)
    nome = QStringLiteral("%1-%2_%3").arg(base).arg(numero).arg(arquivo);
  return nome;
}

void TfPrincipal::EnviarBaseCorrompida(const QString& caminho) {
  CriarPastaCliente();
  const QString nome = NomeUnicoBaseCorrompida(caminho);
  // The page shows the name before the transfer, so the name is there even if the upload throws.
  tsUploadCorrompida->setNomeEnviado(nome);
  Verbose(nome);
  Transferir(TamanhoArquivoLocal(caminho), [&] { FArmazenamento->enviar(caminho, nome); });
  // The download page receives the name only after a successful upload.
  tsDownloadCorrompida->setNomeArquivo(nome);
  MostrarPagina(tsUploadCorrompida);
  btnEnviarEmail->setEnabled(true);
}

void TfPrincipal::btnDownloadSelectedClick() {
  BaixarArquivo(tsArquivos->VerificarSelecao().nome);
}

void TfPrincipal::btnDownloadFinalClick() {
  BaixarArquivo(tsDownloadCorrompida->nomeInformado());
}

void TfPrincipal::BaixarArquivo(const QString& nome) {
  // The save dialog proposes only the last segment of the remote name.
  const QString local =
      FDialogos->salvarArquivo(QStringLiteral("Salvar Arquivo"), QString(), ultimoSegmento(nome));
  if (local.isEmpty()) return;
  // The folder is opened only after a local path was chosen, and the size is asked for within it.
  CriarPastaCliente();
  const qint64 tamanho = FArmazenamento->tamanho(nome);
  if (tamanho < 0) {
    // The list is refreshed to drop the stale row before the error is raised.
    AtualizarLista();
    throw EUserException(
        QStringLiteral("Arquivo Não Encontrado no %1").arg(FArmazenamento->nome()));
  }
  // ConfirmarSubstituicaoLocal returns false for a missing file, so this existence check keeps a
  // brand-new local file from being refused.
  if (QFileInfo::exists(local) && !ConfirmarSubstituicaoLocal(local)) return;
  Transferir(tamanho, [&] { FArmazenamento->baixar(nome, local); });
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("Arquivo Baixado com Sucesso"));
}

bool TfPrincipal::ConfirmarSubstituicaoLocal(const QString& caminho) {
  if (!QFileInfo::exists(caminho)) return false;
  return FDialogos->pergunta(QStringLiteral("Substituir Arquivo Local"),
                             QStringLiteral("Deseja Substituir o Arquivo %1 ?").arg(caminho));
}

// The row goes only once the storage confirmed; a refusal is the user's to read.
void TfPrincipal::btnDeleteClick() {
  // The selection is read before confirmation, so the name deleted is the one selected when the
  // user clicked.
  const QString nome = tsArquivos->VerificarSelecao().nome;
  if (!FDialogos->pergunta(QStringLiteral("Excluir"),
                           QStringLiteral("Confirma a Exclusão do Arquivo Selecionado?")))
    return;
  try {
    FArmazenamento->excluir(nome);
  } catch (const Exception& e) {
    // The storage's message is kept and prefixed with the file name.
    throw EUserException(
        QStringLiteral("Não foi possível excluir o arquivo %1: %2").arg(nome, e.mensagem()));
  }
  // The row is removed only if the storage call did not throw.
  tsArquivos->removerSelecionado();
}

void TfPrincipal::dragEnterEvent(QDragEnterEvent* evento) {
  // Any drag carrying URLs is accepted; non-local ones are filtered out at drop.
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
  // When not connected, the drop ends with a message, before the window is raised.
  if (!FArmazenamento->conectado()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Conecte ao FTP/Cloud para enviar o arquivo!"));
    return;
  }
  raise();
  activateWindow();
  // Zero files, such as a drop of only non-local URLs, is refused the same way as several.
  if (arquivos.size() != 1)
    throw EUserException(QStringLiteral("Apenas Um Arquivo Pode ser Enviado"));
  // This opens the client folder first; in corrupted mode it shows the download page instead.
  AbrirPastaCliente();
  // The user's own extension counts from the first drop, not only after the upload dialog ran.
  MontarFiltroExtensao(TArquivoConfiguracao().lerOutrasOpcoes().extensao, FExtensaoFiltro,
                       FNomeExtensao);
  const QString& arquivo = arquivos.first();
  const QString tipo = extensaoArquivo(arquivo);
  // A drop accepts only zip, 7z and fbk, plus the user's own extension when one is set.
  const bool aceita = tipo == QLatin1String(".zip") || tipo == QLatin1String(".7z") ||
                      tipo == QLatin1String(".fbk") ||
                      (!FExtensaoFiltro.isEmpty() && tipo == FExtensaoFiltro);
  if (!aceita) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Extensão do arquivo inválida!"));
    return;
  }
  // After the extension passes, the same name and content check used by the upload dialog applies.
  if (!ArquivoAceito(arquivo)) return;
  if (FSessao.baseCorrompida)
    EnviarBaseCorrompida(arquivo);
  else
    EnviarArquivoCliente(arquivo);
}
