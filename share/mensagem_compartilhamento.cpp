/*
 * Builds the share message about a file sent to FTP or the cloud. It makes the body lines, joins
 * them into CR LF text, writes the subject and a mailto: address for the user's mail program. For
 * a direct e-mail it puts the user's note in front and escapes every line as HTML when any line
 * holds "<".
 */
#include "share/mensagem_compartilhamento.h"

#include <QRegularExpression>
#include <algorithm>

QStringList LinhasCompartilhamento(const TDadosCompartilhamento& dados) {
  const TDadosCliente& cliente = dados.sessao.cliente;
  QStringList linhas{
      QString(),
      dados.cloud ? QStringLiteral("Arquivo enviado ao Cloud")
                  : QStringLiteral("Arquivo enviado ao FTP"),
      QString(),
      QStringLiteral("Cidade: ") + cliente.nomeCidadeOriginal + u'/' + cliente.uf,
      QStringLiteral("Tipo: ") + cliente.siglaTipoEntidade,
      QString(),
  };
  // Only the FTP message names the address and folder.
  if (!dados.cloud)
    linhas << QStringLiteral("Endereço: ") + dados.sessao.endereco
           << QStringLiteral("Pasta: ") + dados.sessao.pasta;
  linhas << QStringLiteral("Arquivo: ") + dados.arquivo << QString()
         << QStringLiteral("Link para Download") << dados.link;
  return linhas;
}

QString TextoCompartilhamento(const QStringList& linhas) {
  QString texto;
  for (const QString& linha : linhas) texto += linha + QStringLiteral("\r\n");
  return texto;
}

QString AssuntoCompartilhamento(const TDadosCompartilhamento& dados) {
  const TDadosCliente& cliente = dados.sessao.cliente;
  return QStringLiteral("[FTP Tamaskel] ") + cliente.siglaTipoEntidade + u' ' +
         cliente.nomeCidadeOriginal + u'/' + cliente.uf;
}

QUrl EnderecoMailto(const QString& assunto, const QString& texto) {
  // Percent-encoding every reserved character keeps an "&" or "=" in the subject or body from
  // breaking the query: "a&b" goes as "a%26b".
  return QUrl::fromEncoded(QByteArrayLiteral("mailto:?Subject=") +
                               QUrl::toPercentEncoding(assunto) + QByteArrayLiteral("&Body=") +
                               QUrl::toPercentEncoding(texto),
                           QUrl::StrictMode);
}

QStringList LinhasEmailDireto(QStringList linhas, const QString& nota) {
  linhas << QString() << QString() << QString()
         << QStringLiteral(
                "Atenção...Este email é utilizado apenas para envio/recebimento de dados no "
                "ftp/cloud.");
  // The note takes the place of the first, empty line.
  linhas[0] = nota;
  const bool html = std::any_of(linhas.cbegin(), linhas.cend(),
                                [](const QString& linha) { return linha.contains(u'<'); });
  if (!html) return linhas;
  static const QRegularExpression quebra(QStringLiteral("\r\n|\r|\n"));
  for (QString& linha : linhas)
    linha = linha.toHtmlEscaped().split(quebra).join(QStringLiteral("<br>\r\n")) +
            QStringLiteral("<br>");
  return linhas;
}
