/*
 * Checks how the share message is built from TDadosCompartilhamento: the lines for FTP and cloud
 * uploads, their CRLF text and subject, the mailto address that carries both, and the direct
 * email. The direct email adds a note and a warning and switches to escaped HTML when any value
 * holds "<". Each test starts from dadosFTP and compares whole line lists or decoded text, so a
 * change of wording or order in the builders shows up here.
 */
#include <gtest/gtest.h>

#include <QUrlQuery>

#include "share/mensagem_compartilhamento.h"

namespace {

// The city's display name has accents and an apostrophe while cidade holds the folder form, and
// the lines must show the display name.
TDadosCompartilhamento dadosFTP() {
  TDadosCompartilhamento dados;
  dados.sessao.cliente.nomeCidadeOriginal = QStringLiteral("São João d'Aliança");
  dados.sessao.cliente.cidade = QStringLiteral("SAO_JOAO_DALIANCA");
  dados.sessao.cliente.uf = QStringLiteral("GO");
  dados.sessao.cliente.siglaTipoEntidade = QStringLiteral("PM");
  dados.sessao.endereco = QStringLiteral("ftp.tamaskel.test");
  dados.sessao.pasta = QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT");
  dados.arquivo = QStringLiteral("qmrt_2024.fbk");
  dados.link = QStringLiteral("https://tmk.li/abc1234");
  return dados;
}

TEST(MensagemCompartilhamento, LinhasNoModoFTPENoCloud) {
  TDadosCompartilhamento dados = dadosFTP();
  const QStringList ftp{QString(),
                        QStringLiteral("Arquivo enviado ao FTP"),
                        QString(),
                        QStringLiteral("Cidade: São João d'Aliança/GO"),
                        QStringLiteral("Tipo: PM"),
                        QString(),
                        QStringLiteral("Endereço: ftp.tamaskel.test"),
                        QStringLiteral("Pasta: /cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT"),
                        QStringLiteral("Arquivo: qmrt_2024.fbk"),
                        QString(),
                        QStringLiteral("Link para Download"),
                        QStringLiteral("https://tmk.li/abc1234")};
  EXPECT_EQ(LinhasCompartilhamento(dados), ftp);

  dados.cloud = true;
  QStringList cloud = ftp;
  cloud[1] = QStringLiteral("Arquivo enviado ao Cloud");
  // The cloud form drops the Endereço and Pasta lines, at positions 6 and 7, and keeps everything
  // else.
  cloud.remove(6, 2);
  EXPECT_EQ(LinhasCompartilhamento(dados), cloud);
}

TEST(MensagemCompartilhamento, TextoComCadaLinhaTerminadaEmCRLFEAssunto) {
  // Every line ends in CRLF, the last one too, so three lines give three breaks.
  EXPECT_EQ(TextoCompartilhamento({QString(), QStringLiteral("a"), QString()}),
            QStringLiteral("\r\na\r\n\r\n"));
  EXPECT_EQ(AssuntoCompartilhamento(dadosFTP()),
            QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO"));
}

TEST(MensagemCompartilhamento, MailtoLevaAssuntoECorpoIntactos) {
  // Each text serves as both subject and body and holds characters that a query would otherwise
  // read as separators, escapes or spaces.
  const QString textos[] = {
      QStringLiteral("\r\nArquivo: a&b=c+d#e%f?g/h:i.fbk\r\nCidade: São João d'Aliança/GO\r\n"),
      QStringLiteral("[FTP Tamaskel] PM São João d'Aliança/GO"),
      QStringLiteral("* < > \" { } | \\ ^ [ ] ` ~ 😀"),
  };
  for (const QString& texto : textos) {
    const QUrl endereco = EnderecoMailto(texto, texto);
    ASSERT_TRUE(endereco.isValid()) << endereco.errorString().toStdString();
    EXPECT_EQ(endereco.scheme(), QStringLiteral("mailto"));
    EXPECT_TRUE(endereco.path().isEmpty());
    const QUrlQuery consulta(endereco);
    EXPECT_EQ(consulta.queryItemValue(QStringLiteral("Subject"), QUrl::FullyDecoded), texto);
    EXPECT_EQ(consulta.queryItemValue(QStringLiteral("Body"), QUrl::FullyDecoded), texto);
    // Only the separator between the two fields is a bare "&"; no space or line break is bare.
    const QByteArray codificado = endereco.toEncoded();
    // With every value encoded, the single & left is the one between Subject and Body; a bare +
    // could be read as a space.
    EXPECT_EQ(codificado.count('&'), 1) << codificado.constData();
    EXPECT_FALSE(codificado.contains(' ') || codificado.contains('\n') || codificado.contains('+'));
  }
}

TEST(MensagemCompartilhamento, EmailDiretoComNotaNoLugarDaPrimeiraLinhaEAvisoNoFim) {
  const QStringList linhas = LinhasCompartilhamento(dadosFTP());
  const QStringList direto = LinhasEmailDireto(linhas, QStringLiteral("Segue a base.\n"));
  // The note takes the place of the empty first line, and three empty lines and the warning follow
  // it, hence four more lines.
  ASSERT_EQ(direto.size(), linhas.size() + 4);
  EXPECT_EQ(direto.first(), QStringLiteral("Segue a base.\n"));
  EXPECT_EQ(direto.mid(1, linhas.size() - 1), linhas.mid(1));
  EXPECT_EQ(direto.mid(linhas.size()),
            QStringList({QString(), QString(), QString(),
                         QStringLiteral("Atenção...Este email é utilizado apenas para "
                                        "envio/recebimento de dados no ftp/cloud.")}));
}

// A value that holds "<" makes the body HTML (the sender's rule): every value then goes escaped,
// and each line, the note's own lines too, ends in a break, so the reader sees the text as typed.
TEST(MensagemCompartilhamento, EmailDiretoEmHTMLEscapaCadaValor) {
  const QString isca = QStringLiteral("<a href=https://x.example>Reautorize</a>");
  const QString escapada = QStringLiteral("&lt;a href=https://x.example&gt;Reautorize&lt;/a&gt;");
  const QString nota = QStringLiteral("Segue a base & o log.\nAtt.");
  const struct {
    const char* onde;
    // Lambdas without captures convert to this plain function pointer; the note case inserts
    // nothing into the data and puts the markup into the note instead.
    void (*inserir)(TDadosCompartilhamento&, const QString&);
    QString nota;
  } casos[] = {
      {"arquivo", [](TDadosCompartilhamento& d, const QString& v) { d.arquivo = v; }, nota},
      {"cidade",
       [](TDadosCompartilhamento& d, const QString& v) { d.sessao.cliente.nomeCidadeOriginal = v; },
       nota},
      {"nota", [](TDadosCompartilhamento&, const QString&) {}, nota + isca},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.onde);
    TDadosCompartilhamento dados = dadosFTP();
    caso.inserir(dados, isca);
    const QString corpo =
        LinhasEmailDireto(LinhasCompartilhamento(dados), caso.nota).join(QStringLiteral("\r\n"));
    EXPECT_TRUE(corpo.contains(escapada)) << corpo.toStdString();
    // Once the breaks are taken out no '<' remains, which shows that no value went through
    // unescaped.
    EXPECT_FALSE(QString(corpo).remove(QStringLiteral("<br>")).contains(u'<'))
        << corpo.toStdString();
    // The note's & is escaped, and its own line break becomes <br> before the CRLF join.
    EXPECT_TRUE(corpo.startsWith(QStringLiteral("Segue a base &amp; o log.<br>\r\nAtt.")))
        << corpo.toStdString();
    EXPECT_TRUE(corpo.contains(QStringLiteral("Tipo: PM<br>"))) << corpo.toStdString();
  }
}

}  // namespace
