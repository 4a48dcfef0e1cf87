/*
 * Tests the share actions of the FTP window: copying the download link, copying the share text,
 * opening the mail manager with a prefilled message, and sending mail straight through SMTP. The
 * fixture writes ENCURTADOR and SMTP sections into the deployment file so the window uses the test
 * shortener and the test SMTP server. It then connects the client, puts two files in the client
 * folder, refreshes the list and selects one of them. Each test triggers a menu action through
 * acionar and reads the result from roteiro (copied texts, opened URLs, messages, queued mail
 * answers) or from what the servers recorded. The expected share text is built by linhasFTP and
 * joined by texto.
 */
#include <QCryptographicHash>
#include <QJsonArray>
#include <QUrlQuery>

#include "comum/diario_teste.h"
#include "comum/encurtador_teste.h"
#include "comum/smtp_teste.h"
#include "tests/app/janela_ftp.h"

namespace {

// The space and the ç show up percent-encoded in LinkLongo, so the tests check that the window
// encodes the name in the link.
const QString Arquivo = QStringLiteral("qmrt base março.fbk");
const QString LinkLongo = QStringLiteral(
    "http://downloads.tamaskel.test/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT/"
    "qmrt%20base%20mar%C3%A7o.fbk");

// A connected window with one file in the client folder, the shortener and the SMTP server of
// the deployment file pointing at the loopback stand-ins.
class JanelaCompartilhamento : public JanelaFTP {
 protected:
  void SetUp() override {
    JanelaFTP::SetUp();
    implantar(QStringLiteral("ENCURTADOR"),
              {{QStringLiteral("Url"), encurtador.url},
               {QStringLiteral("Login"), QStringLiteral("janela")},
               {QStringLiteral("Chave"), encurtador.chave},
               {QStringLiteral("CertificadoCA"), encurtador.certificadoCA},
               {QStringLiteral("MarcadorHost"), QStringLiteral("127.0.0.1")},
               {QStringLiteral("SubstitutoHost"), QStringLiteral("downloads.tamaskel.test")}});
    implantar(QStringLiteral("SMTP"),
              {{QStringLiteral("Host"), QStringLiteral("localhost:%1").arg(smtp.portaImplicito)},
               {QStringLiteral("EmailFTP"), QStringLiteral("ftp@tamaskel.test")},
               {QStringLiteral("SenhaEmailFTP"), smtp.senha},
               {QStringLiteral("CertificadoCA"), smtp.certificadoCA}});
    conectarCliente();
    // The second file means the selection has to pick the right one of two entries.
    QFile(arquivoLocal(QStringLiteral("base"), "base")).copy(naPastaCliente(Arquivo));
    QFile(arquivoLocal(QStringLiteral("outra"), "outra"))
        .copy(naPastaCliente(QStringLiteral("qmrt_outra.fbk")));
    // The list is refreshed so it shows the copied files before selecting one.
    clicar("btnRefresh");
    selecionar(Arquivo);
  }

  // Only the given keys are written, so a test can change one key, such as Login, and keep the
  // rest of the section set by SetUp.
  void implantar(const QString& secao, const std::vector<std::pair<QString, QString>>& valores) {
    TArquivoIni implantacao(beiraDoExecutavel(QStringLiteral("FTPTamaskel.deploy")));
    for (const auto& [chave, valor] : valores) implantacao.gravarTexto(secao, chave, valor);
  }

  // The last copied text, or an empty string when nothing was copied, so tests that copy nothing
  // compare against empty instead of reading past the end.
  QString areaTransferencia() const {
    return roteiro->copiados.empty() ? QString() : roteiro->copiados.back();
  }

  // The share message of the selected file, line by line.
  static QStringList linhasFTP(const QString& arquivo, const QString& link) {
    return {QString(),
            QStringLiteral("Arquivo enviado ao FTP"),
            QString(),
            QStringLiteral("Cidade: São João d'Aliança/GO"),
            QStringLiteral("Tipo: PM"),
            QString(),
            QStringLiteral("Endereço: 127.0.0.1"),
            QStringLiteral("Pasta: ") + PastaDoCliente,
            QStringLiteral("Arquivo: ") + arquivo,
            QString(),
            QStringLiteral("Link para Download"),
            link};
  }
  // Every line ends with CRLF, the last one included: {"a", "b"} gives "a\r\nb\r\n".
  static QString texto(const QStringList& linhas) {
    return linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
  }

  // Open before the window connects, so that it holds the whole session.
  TDiarioTeste diario;
  TEncurtadorTeste encurtador;
  TServidorSMTPTeste smtp;
  // The expected short link comes from the test shortener's own rule, so it does not depend on
  // what the window computes.
  const QString curto = TEncurtadorTeste::LinkCurto(LinkLongo);
};

// With a working shortener the clipboard gets the short link, and the shortener saw the long link
// from login janela. After Login becomes lixo, the long link is copied with the same information
// message, so a failed shortening is not shown as an error.
TEST_F(JanelaCompartilhamento, CopiarLinkPoeOLinkCurtoOuOLongoNaAreaDeTransferencia) {
  acionar("miCopiarLink");
  EXPECT_EQ(areaTransferencia(), curto);
  esperarMensagem(TTipoMensagem::Informacao,
                  QStringLiteral("URL copiada para área de transferência."));
  EXPECT_EQ(encurtador.ultimoPedido(QStringLiteral("janela"))[QStringLiteral("longUrl")],
            LinkLongo);

  implantar(QStringLiteral("ENCURTADOR"), {{QStringLiteral("Login"), QStringLiteral("lixo")}});
  acionar("miCopiarLink");
  EXPECT_EQ(areaTransferencia(), LinkLongo);
  esperarMensagem(TTipoMensagem::Informacao,
                  QStringLiteral("URL copiada para área de transferência."));
}

// With no selection the two actions report with different message types, a warning and an error,
// and nothing reaches the clipboard.
TEST_F(JanelaCompartilhamento, SemArquivoEscolhidoNadaSai) {
  lista()->clearSelection();
  acionar("miCopiarLink");
  esperarMensagem(TTipoMensagem::Aviso, QStringLiteral("Selecione um arquivo"));
  acionar("mmAreaTransferencia");
  esperarMensagem(TTipoMensagem::Erro,
                  QStringLiteral("Arquivo Inválido, Selecione um arquivo para continuar."));
  EXPECT_TRUE(roteiro->copiados.empty());
}

TEST_F(JanelaCompartilhamento, AreaDeTransferenciaEGerenciadorDeEmailLinhaALinha) {
  acionar("mmAreaTransferencia");
  EXPECT_EQ(areaTransferencia(), texto(linhasFTP(Arquivo, curto)));
  esperarMensagem(
      TTipoMensagem::Informacao,
      QStringLiteral(
          "Dados copiados para área de transferência, acesse o email e cole o texto copiado."));

  // Messages are cleared so the next check proves mmGerenciador itself shows none.
  roteiro->mensagens.clear();
  acionar("mmGerenciador");
  EXPECT_TRUE(roteiro->mensagens.empty());
  ASSERT_EQ(roteiro->abertos.size(), 1U);
  // The opened URL's query is parsed and read FullyDecoded, so the subject and body are compared
  // as plain text.
  const QUrlQuery campos(roteiro->abertos.front());
  EXPECT_EQ(campos.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded),
            QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO"));
  EXPECT_EQ(campos.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded),
            texto(linhasFTP(Arquivo, curto)));
}

// When the unique name is filled and TabSheet3 is current, the Arquivo line uses that name instead
// of the selected file.
TEST_F(JanelaCompartilhamento, PaginaDaBaseCorrompidaUsaONomeUnico) {
  controle<QLineEdit>("edtUploadUniqueName")->setText(QStringLiteral("unico.fbk"));
  controle<QTabWidget>("PageControl1")->setCurrentWidget(controle("TabSheet3"));
  acionar("mmAreaTransferencia");
  EXPECT_TRUE(areaTransferencia().contains(QStringLiteral("\r\nArquivo: unico.fbk\r\n")));
}

// The first recipient's display name holds a comma inside quotes, and the second recipient follows
// a semicolon. Exactly two addresses are expected, so the quoted comma must not split the list.
TEST_F(JanelaCompartilhamento, EmailDiretoChegaAoServidorComAnexo) {
  const QByteArray conteudo = QByteArray("%PDF-1.4 relatório\n").repeated(1000);
  const QString anexo = arquivoLocal(QStringLiteral("relatório de março.pdf"), conteudo);
  roteiro->emails.emplace_back(TRespostaEmail{
      QStringLiteral(
          "\"Suporte, Tamaskel\" <suporte-janela@exemplo.test>; outro-janela@exemplo.test"),
      QStringLiteral("Segue a base.\n"),
      {anexo}});
  acionar("mmEmailDireto");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Email enviado com sucesso."));

  const QJsonObject recebida = smtp.mensagemPara(QStringLiteral("suporte-janela@exemplo.test"));
  ASSERT_FALSE(recebida.isEmpty());
  EXPECT_EQ(recebida[QStringLiteral("remetente")], QStringLiteral("ftp@tamaskel.test"));
  EXPECT_EQ(recebida[QStringLiteral("usuario")], QStringLiteral("ftp@tamaskel.test"));
  EXPECT_EQ(recebida[QStringLiteral("porta")].toInt(), smtp.portaImplicito);
  EXPECT_EQ(recebida[QStringLiteral("destinatarios")],
            QJsonArray({QStringLiteral("suporte-janela@exemplo.test"),
                        QStringLiteral("outro-janela@exemplo.test")}));
  const QJsonObject cabecalhos = recebida[QStringLiteral("cabecalhos")].toObject();
  EXPECT_EQ(cabecalhos[QStringLiteral("subject")],
            QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO"));
  // The recipients travel only in the envelope; the message carries no To header.
  EXPECT_TRUE(cabecalhos[QStringLiteral("to")].isNull());

  const QJsonArray partes = recebida[QStringLiteral("partes")].toArray();
  ASSERT_EQ(partes.size(), 2);
  QStringList corpo = linhasFTP(Arquivo, curto);
  // The typed body replaces the blank first line, its "\n" becoming "\r\n", and the signature
  // follows three blank lines.
  corpo[0] = QStringLiteral("Segue a base.\r\n");
  corpo << QString() << QString() << QString()
        << QStringLiteral(
               "Atenção...Este email é utilizado apenas para envio/recebimento de dados no "
               "ftp/cloud.");
  EXPECT_EQ(partes[0][QStringLiteral("texto")].toString().trimmed(),
            corpo.join(QStringLiteral("\r\n")));
  // The attachment keeps its spaced, accented name, and the SHA-256 proves the roughly 19 KB
  // content arrived byte for byte.
  EXPECT_EQ(partes[1][QStringLiteral("arquivo")], QStringLiteral("relatório de março.pdf"));
  EXPECT_EQ(
      partes[1][QStringLiteral("sha256")],
      QString::fromLatin1(QCryptographicHash::hash(conteudo, QCryptographicHash::Sha256).toHex()));
}

// The clerk's session (the FTP login and listing, the shortener) is in the diagnostic log, which
// the message carries as it stood when it left; no password or key of that session is in it.
TEST_F(JanelaCompartilhamento, EmailDiretoLevaORegistroDeDiagnosticoSemSegredos) {
  TRespostaEmail resposta{QStringLiteral("diario-janela@exemplo.test"), QStringLiteral("\n"), {}};
  resposta.anexarDiario = true;
  roteiro->emails.emplace_back(resposta);
  acionar("mmEmailDireto");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Email enviado com sucesso."));

  const QJsonArray partes =
      smtp.mensagemPara(QStringLiteral("diario-janela@exemplo.test"))[QStringLiteral("partes")]
          .toArray();
  ASSERT_EQ(partes.size(), 2);
  EXPECT_EQ(partes[1][QStringLiteral("arquivo")], QStringLiteral("FTPTamaskel.log"));
  // The hash is compared with the log as read now, so the test also requires that nothing is added
  // to the log between sending and this read.
  const QByteArray registro = TDiario::conteudo();
  EXPECT_EQ(
      partes[1][QStringLiteral("sha256")],
      QString::fromLatin1(QCryptographicHash::hash(registro, QCryptographicHash::Sha256).toHex()));

  const QString texto = QString::fromUtf8(registro);
  // Each expected entry is from the same session: the FTP user, the masked PASS, the 230 reply,
  // the listing and the shortener request.
  for (const QString& trecho :
       {QStringLiteral("FTP > USER %1").arg(ftp.usuario), QStringLiteral("FTP > PASS ****"),
        QStringLiteral("FTP < 230 "), QStringLiteral("FTP > MLSD"),
        QStringLiteral("HTTP GET %1/").arg(encurtador.url)})
    EXPECT_TRUE(texto.contains(trecho)) << trecho.toStdString() << "\n" << texto.toStdString();
  // Any secret or query key found in the log would make the returned list non-empty.
  EXPECT_EQ(diario.presentes({ftp.senhaUsuario, encurtador.chave, smtp.senha, banco.senhaSYSDBA(),
                              QStringLiteral("apiKey="), QStringLiteral("longUrl=")}),
            QStringList())
      << texto.toStdString();
}

// An empty answer, as when the mail dialog is cancelled, must report that no mail was sent. A
// wrong SMTP password must give exactly one non-empty error and leave the server with nothing for
// that address.
TEST_F(JanelaCompartilhamento, EmailDiretoCanceladoOuRecusadoNaoDizQueEnviou) {
  roteiro->emails.emplace_back(std::nullopt);
  acionar("mmEmailDireto");
  esperarMensagem(TTipoMensagem::Informacao, QStringLiteral("Email não enviado."));

  implantar(QStringLiteral("SMTP"), {{QStringLiteral("SenhaEmailFTP"), QStringLiteral("errada")}});
  roteiro->mensagens.clear();
  roteiro->emails.emplace_back(
      TRespostaEmail{QStringLiteral("recusado-janela@exemplo.test"), QStringLiteral("\n"), {}});
  acionar("mmEmailDireto");
  ASSERT_EQ(roteiro->mensagens.size(), 1U);
  EXPECT_EQ(roteiro->mensagens.front().tipo, TTipoMensagem::Erro);
  EXPECT_FALSE(roteiro->mensagens.front().texto.isEmpty());
  EXPECT_TRUE(smtp.mensagemPara(QStringLiteral("recusado-janela@exemplo.test")).isEmpty());
}

}  // namespace
