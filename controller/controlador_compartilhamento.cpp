// Sharing a file of the client folder: its download link, the share message and the e-mail.
#include <QTemporaryDir>

#include "controller/controlador.h"
#include "settings/implantacao.h"
#include "share/encurtador.h"
#include "share/enviar_email.h"
#include "share/mensagem_compartilhamento.h"
#include "support/diario.h"

// The storage's link, shortened; the long one when the shortener fails.
QString TControlador::encurtarLink(TTrabalho& trabalho, const QString& nome) {
  // A shortener is built from the deployment values on each call and shares the job's cancellation
  // token. The check right after it stops a cancelled job before the link is used, even though
  // encurtar returned one.
  QString link = TEncurtador(TConfiguracaoEncurtador::daImplantacao(FInstalacao.implantacao()))
                     .encurtar(FArmazenamento->linkCompartilhado(nome), &trabalho.cancelamento());
  trabalho.cancelamento().verificar();
  return link;
}

void TControlador::copiarLink(const QString& nome) {
  // The result of executar is dropped: while another job runs, the click does nothing and shows no
  // message.
  executar(QStringLiteral("Gerando o link..."), [this, nome](TTrabalho& trabalho) {
    trabalho.dialogos().copiar(encurtarLink(trabalho, nome));
    trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                                 QStringLiteral("URL copiada para área de transferência."));
  });
}

void TControlador::enviarLink(TModoEnvio modo, const QString& arquivo) {
  // Busy is checked first, so a busy controller shows no error for an empty name either.
  if (!livre()) return;
  if (arquivo.isEmpty()) {
    FDialogos.mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                       QStringLiteral("Arquivo Inválido, Selecione um arquivo para continuar."));
    return;
  }
  executar(QStringLiteral("Gerando o link..."), [this, modo, arquivo](TTrabalho& trabalho) {
    TDadosCompartilhamento dados;
    dados.arquivo = arquivo;
    // A copy of the session record: its endereco takes the storage's current host, and FSessao
    // itself is left unchanged.
    dados.sessao = FSessao;
    // Read when it is needed: before the first connect the maker's host, from the deployment file.
    const TCapacidades capacidades = FArmazenamento->capacidades();
    dados.sessao.endereco = capacidades.host;
    // Tells the message builder whether the link is the storage's own kind.
    dados.cloud = capacidades.linksProprios;
    dados.link = encurtarLink(trabalho, arquivo);
    const QStringList linhas = LinhasCompartilhamento(dados);
    // All three modes share the same lines and differ only in how they leave: a mailto link opened
    // on the desktop, the clipboard, or a direct send.
    switch (modo) {
      case TModoEnvio::GerenciadorEmail:
        trabalho.dialogos().abrirNoDesktop(
            EnderecoMailto(AssuntoCompartilhamento(dados), TextoCompartilhamento(linhas)));
        break;
      case TModoEnvio::AreaTransferencia:
        trabalho.dialogos().copiar(TextoCompartilhamento(linhas));
        trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                                     QStringLiteral("Dados copiados para área de transferência, "
                                                    "acesse o email e cole o texto copiado."));
        break;
      case TModoEnvio::EmailDireto:
        enviarEmailDireto(trabalho, AssuntoCompartilhamento(dados), linhas);
        break;
    }
  });
}

void TControlador::enviarEmailDireto(TTrabalho& trabalho, const QString& assunto,
                                     const QStringList& linhas) {
  // A missing mailbox is told before the user fills in the dialog.
  const TImplantacao implantacao = FInstalacao.implantacao();
  // The sender's address also serves as the SMTP login below.
  const QString remetente = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("EmailFTP"));
  const QString senha = implantacao.exigir(QStringLiteral("SMTP"), QStringLiteral("SenhaEmailFTP"));
  IDialogos& dialogos = trabalho.dialogos();
  const std::optional<TRespostaEmail> resposta = dialogos.emailDireto();
  // Closing the dialog is not a failure: the user is only told nothing was sent.
  if (!resposta) {
    dialogos.mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("Email não enviado."));
    return;
  }
  TZevEnviarEmail email(implantacao);
  email.SetAssunto(assunto);
  email.SetPara(resposta->para);
  email.SetEmail(remetente);
  email.SetUsuarioSMTP(remetente);
  email.SetPassword(senha);
  email.GetCorpo() = LinhasEmailDireto(linhas, resposta->corpo);
  // The log as it stands now, copied: it may grow while the message goes out.
  const QTemporaryDir copiaDiario;
  QStringList anexos = resposta->anexos;
  if (resposta->anexarDiario) anexos << TDiario::copiar(copiaDiario.path());
  email.SetArquivosAnexos(anexos);
  email.setCancelamento(&trabalho.cancelamento());
  const bool enviado = email.Enviar();
  // A send that was cancelled ends the job here rather than showing the sender's error box.
  trabalho.cancelamento().verificar();
  if (enviado)
    dialogos.mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                      QStringLiteral("Email enviado com sucesso."));
  else
    dialogos.mensagem(TTipoMensagem::Erro, TituloAplicacao(), email.GetRetornoErro());
}
