// Sharing a file of the client folder: its download link, the share message and the e-mail.
#include <QClipboard>
#include <QGuiApplication>
#include <QTabWidget>

#include "app/lista_arquivos.h"
#include "app/paginas_base_corrompida.h"
#include "app/principal.h"
#include "settings/implantacao.h"
#include "share/encurtador.h"
#include "share/enviar_email.h"
#include "share/mensagem_compartilhamento.h"

namespace {

// The shortener and the SMTP exchange block the window; the pointer says so while they run.
class TCursorEspera {
 public:
  // The constructor pushes the wait cursor and the destructor pops it, so the pointer comes back
  // even when the work in scope throws. Copying is deleted so that one push is never popped twice.
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
  TCursorEspera(const TCursorEspera&) = delete;
  TCursorEspera& operator=(const TCursorEspera&) = delete;
};

void copiarTexto(const QString& texto) {
  // Replaces whatever the system clipboard held with the plain text.
  QGuiApplication::clipboard()->setText(texto);
}

}  // namespace

QString TfPrincipal::EncurtarURL(const QString& link) const {
  // The guard lives until `encurtar` returns, so the wait pointer shows for the whole blocking
  // request. The shortener's settings are read from the deployment file on every call.
  const TCursorEspera espera;
  return TEncurtador(TConfiguracaoEncurtador::daImplantacao(TImplantacao())).encurtar(link);
}

void TfPrincipal::miCopiarLinkClick() {
  // The storage's link for the selected name is shortened before it reaches the clipboard. If any
  // step throws, the success message is never shown.
  const QString nome = tsArquivos->VerificarSelecao().nome;
  copiarTexto(EncurtarURL(FArmazenamento->linkCompartilhado(nome)));
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("URL copiada para área de transferência."));
}

// The row of the file list, or the name of the last corrupted-database upload.
QString TfPrincipal::ArquivoCompartilhado() const {
  // Only the file list and the corrupted-upload page yield a name. Any other page, a settings page
  // for instance, gives an empty string, which `EnviarLink` refuses.
  QWidget* pagina = PageControl1->currentWidget();
  if (pagina == tsArquivos) {
    const std::optional<TItemRemoto> item = tsArquivos->selecionado();
    return item ? item->nome : QString();
  }
  if (pagina == tsUploadCorrompida) return tsUploadCorrompida->nomeEnviado();
  return {};
}

void TfPrincipal::EnviarLink(TModoEnvio modo) {
  TDadosCompartilhamento dados;
  dados.arquivo = ArquivoCompartilhado();
  // An empty name stops here, before the shortener or the storage is contacted.
  if (dados.arquivo.isEmpty()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Arquivo Inválido, Selecione um arquivo para continuar."));
    return;
  }
  // A copy of the session is taken, so overwriting its address leaves `FSessao` unchanged.
  dados.sessao = FSessao;
  // Read when it is needed: before the first connect the maker's host, from the deployment file.
  dados.sessao.endereco = FArmazenamento->endereco();
  dados.cloud = FArmazenamento->nuvem();
  dados.link = EncurtarURL(FArmazenamento->linkCompartilhado(dados.arquivo));
  const QStringList linhas = LinhasCompartilhamento(dados);
  switch (modo) {
    case TModoEnvio::GerenciadorEmail:
      FDialogos->abrirNoDesktop(
          EnderecoMailto(AssuntoCompartilhamento(dados), TextoCompartilhamento(linhas)));
      break;
    case TModoEnvio::AreaTransferencia:
      copiarTexto(TextoCompartilhamento(linhas));
      FDialogos->mensagem(
          TTipoMensagem::Informacao, TituloAplicacao(),
          QStringLiteral(
              "Dados copiados para área de transferência, acesse o email e cole o texto copiado."));
      break;
    case TModoEnvio::EmailDireto:
      // The direct mode takes the lines unjoined, because `LinhasEmailDireto` merges them with the
      // body the user types.
      EnviarEmailDireto(AssuntoCompartilhamento(dados), linhas);
      break;
  }
}

void TfPrincipal::EnviarEmailDireto(const QString& assunto, const QStringList& linhas) {
  // A missing mailbox is told before the user fills in the dialog.
  const TImplantacao implantacao;
  const QString remetente = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("EmailFTP"));
  const QString senha = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("SenhaEmailFTP"));
  const std::shared_ptr<IZevEnviarEmail> email = std::make_shared<TZevEnviarEmail>(implantacao);
  // Nothing is set on the sender until the dialog returns. A cancel only reports that no mail was
  // sent.
  const std::optional<TRespostaEmail> resposta = FDialogos->emailDireto();
  if (!resposta) {
    FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                        QStringLiteral("Email não enviado."));
    return;
  }
  email->SetAssunto(assunto);
  email->SetPara(resposta->para);
  email->SetEmail(remetente);
  email->SetUsuarioSMTP(remetente);
  email->SetPassword(senha);
  // The body is set by assigning to what `GetCorpo` returns, not through a setter.
  email->GetCorpo() = LinhasEmailDireto(linhas, resposta->corpo);
  email->SetArquivosAnexos(resposta->anexos);
  // The lambda scopes the cursor guard, so the pointer is restored before the result box appears.
  const bool enviado = [&] {
    const TCursorEspera espera;
    return email->Enviar();
  }();
  if (enviado)
    FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                        QStringLiteral("Email enviado com sucesso."));
  else
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(), email->GetRetornoErro());
}
