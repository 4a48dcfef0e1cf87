// Sharing a file of the client folder: its download link, the share message and the e-mail.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTabWidget>

#include "app/principal.h"
#include "settings/implantacao.h"
#include "share/encurtador.h"
#include "share/enviar_email.h"
#include "share/link_download.h"
#include "share/mensagem_compartilhamento.h"

namespace {

enum TModoEnvio : quint8 { GerenciadorEmail = 0, AreaTransferencia = 1, EmailDireto = 2 };

// The shortener and the SMTP exchange block the window; the pointer says so while they run.
class TCursorEspera {
 public:
  TCursorEspera() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TCursorEspera() { QGuiApplication::restoreOverrideCursor(); }
  TCursorEspera(const TCursorEspera&) = delete;
  TCursorEspera& operator=(const TCursorEspera&) = delete;
};

void copiarTexto(const QString& texto) {
  QGuiApplication::clipboard()->setText(texto);
}

}  // namespace

QString TfPrincipal::LinkDownload(const QString& arquivo) const {
  return LinkDownloadFTP(GetEnderecoFTP(), Fdirectory, arquivo);
}

QString TfPrincipal::EncurtarURL(const QString& link) const {
  const TCursorEspera espera;
  return TEncurtador(TConfiguracaoEncurtador::daImplantacao(TImplantacao())).encurtar(link);
}

void TfPrincipal::miCopiarLinkClick() {
  VerificarSelecao();
  copiarTexto(EncurtarURL(LinkDownload(NomeSelecionado())));
  FDialogos->mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("URL copiada para área de transferência."));
}

void TfPrincipal::mmGerenciadorClick() {
  EnviarLink(GerenciadorEmail);
}

void TfPrincipal::mmAreaTransferenciaClick() {
  EnviarLink(AreaTransferencia);
}

void TfPrincipal::mmEmailDiretoClick() {
  EnviarLink(EmailDireto);
}

// The row of the file list, or the name of the last corrupted-database upload.
QString TfPrincipal::ArquivoCompartilhado() const {
  if (PageControl1->currentWidget() == TabSheet1 && LinhaSelecionada()) return NomeSelecionado();
  if (PageControl1->currentWidget() == TabSheet3) return edtUploadUniqueName->text();
  return {};
}

void TfPrincipal::EnviarLink(quint8 modo) {
  TDadosCompartilhamento dados;
  dados.arquivo = ArquivoCompartilhado();
  if (dados.arquivo.isEmpty()) {
    FDialogos->mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                        QStringLiteral("Arquivo Inválido, Selecione um arquivo para continuar."));
    return;
  }
  dados.cloud = FIsCloud;
  dados.cidade = FnomeCidadeOriginal;
  dados.uf = Fuf;
  dados.siglaTipoEntidade = FsiglaTipoEntidade;
  dados.endereco = GetEnderecoFTP();
  dados.pasta = Fdirectory;
  dados.link = EncurtarURL(LinkDownload(dados.arquivo));
  const QStringList linhas = LinhasCompartilhamento(dados);
  switch (modo) {
    case GerenciadorEmail:
      FDialogos->abrirNoDesktop(
          EnderecoMailto(AssuntoCompartilhamento(dados), TextoCompartilhamento(linhas)));
      break;
    case AreaTransferencia:
      copiarTexto(TextoCompartilhamento(linhas));
      FDialogos->mensagem(
          TTipoMensagem::Informacao, TituloAplicacao(),
          QStringLiteral(
              "Dados copiados para área de transferência, acesse o email e cole o texto copiado."));
      break;
    case EmailDireto:
      EnviarEmailDireto(AssuntoCompartilhamento(dados), linhas);
      break;
    default:
      break;
  }
}

void TfPrincipal::EnviarEmailDireto(const QString& assunto, const QStringList& linhas) {
  // A missing mailbox is told before the user fills in the dialog.
  const TImplantacao implantacao;
  const QString remetente = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("EmailFTP"));
  const QString senha = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("SenhaEmailFTP"));
  const std::shared_ptr<IZevEnviarEmail> email = std::make_shared<TZevEnviarEmail>(implantacao);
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
  email->GetCorpo() = LinhasEmailDireto(linhas, resposta->corpo);
  email->SetArquivosAnexos(resposta->anexos);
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
