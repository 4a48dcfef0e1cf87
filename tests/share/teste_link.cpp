/*
 * Checks the URL shortener against a local test service, from its pure helpers up to the whole
 * client. The helpers cover host rewriting by a marker, splitting the service's comma-separated
 * answer, and picking the short link out of that answer. The fixture tests build a
 * TConfiguracaoEncurtador aimed at TEncurtadorTeste and read back the request it recorded under
 * the login used. Every failure is expected to give back the rewritten long link, never an empty
 * one.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTcpServer>

#include "comum/encurtador_teste.h"
#include "share/encurtador.h"

namespace {

// The match is case-sensitive: the upper-case host keeps its marker, while both occurrences in the
// first link, in the host and in the file name, are replaced.
TEST(ReescreverHost, TrocaCadaOcorrenciaDoMarcadorSemIgnorarMaiusculas) {
  const QString marcador = QStringLiteral("1.tamaskel");
  const QString substituto = QStringLiteral("2.tamaskel");
  const struct {
    QString link;
    QString esperado;
  } casos[] = {
      {QStringLiteral("http://ftp1.tamaskel.com.br/c/x1.tamaskel.fbk"),
       QStringLiteral("http://ftp2.tamaskel.com.br/c/x2.tamaskel.fbk")},
      {QStringLiteral("http://FTP1.TAMASKEL.com.br/c/a.fbk"),
       QStringLiteral("http://FTP1.TAMASKEL.com.br/c/a.fbk")},
      {QStringLiteral("http://ftp.cliente.gov.br/c/a.fbk"),
       QStringLiteral("http://ftp.cliente.gov.br/c/a.fbk")},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(ReescreverHost(caso.link, marcador, substituto), caso.esperado);
  // An empty marker leaves the link as it was instead of matching everywhere.
  EXPECT_EQ(ReescreverHost(QStringLiteral("http://a/b"), QString(), substituto),
            QStringLiteral("http://a/b"));
}

// A comma splits only outside quotes. Quotes are dropped, and a doubled quote inside them gives
// one quote. Text after a closing quote starts a new item, an unclosed quote runs to the end, and
// line breaks stay inside an item.
TEST(RespostaEncurtador, ItensSoNasVirgulasComAspas) {
  const struct {
    QString corpo;
    QStringList itens;
  } casos[] = {
      {QString(), {}},
      {QStringLiteral("a b\n,c"), {QStringLiteral("a b\n"), QStringLiteral("c")}},
      {QStringLiteral("a,,b,"), {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
      {QStringLiteral("\"x,y\",z"), {QStringLiteral("x,y"), QStringLiteral("z")}},
      {QStringLiteral("\"a\"\"b\"c,d"),
       {QStringLiteral("a\"b"), QStringLiteral("c"), QStringLiteral("d")}},
      {QStringLiteral("\"aberto, sem fim"), {QStringLiteral("aberto, sem fim")}},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(ItensResposta(caso.corpo), caso.itens) << caso.corpo.toStdString();
}

// Builds an answer body by joining the items with bare commas, without quoting.
QString resposta(const QStringList& itens) {
  return itens.join(u',');
}

// The link is taken only when the answer has exactly eight items: the first 14 characters and the
// last three of the seventh item are cut off. The 35-character item6 then leaves the 18 characters
// of the link, and seven or nine items give an empty result.
TEST(RespostaEncurtador, LinkDoSetimoDeOitoItens) {
  const QString prefixo = QStringLiteral(" \"shortUrl\": \"");  // 14 characters
  const QString item6 = prefixo + QStringLiteral("https://tmk.li/abc") + QStringLiteral("\"}}");
  const QString longo = prefixo + QString(120, u'x');
  const QStringList seis(6, QStringLiteral("i"));
  const struct {
    QString corpo;
    QString link;
  } casos[] = {
      {resposta(seis + QStringList{item6, QStringLiteral("fim")}),
       QStringLiteral("https://tmk.li/abc")},
      {resposta(seis + QStringList{item6}), QString()},
      {resposta(seis + QStringList{item6, QStringLiteral("a"), QStringLiteral("b")}), QString()},
      // Characters 15 to 114 less the last three.
      {resposta(seis + QStringList{longo, QStringLiteral("fim")}), QString(97, u'x')},
      // Shorter than 18: nothing is left.
      {resposta(seis + QStringList{prefixo + QStringLiteral("abc"), QStringLiteral("fim")}),
       QString()},
  };
  for (const auto& caso : casos) EXPECT_EQ(LinkDaResposta(caso.corpo), caso.link);
}

// Binds an ephemeral local port and lets the server close on return, so the port handed back has
// no listener when the client tries it.
quint16 portaSemServidor() {
  QTcpServer servidor;
  servidor.listen(QHostAddress::LocalHost);
  return servidor.serverPort();
}

class EncurtadorReal : public ::testing::Test {
 protected:
  // Only the login changes from test to test; it is also the key under which ultimoPedido finds
  // the request.
  TConfiguracaoEncurtador configuracao(const QString& login) const {
    return {servico.url,
            login,
            servico.chave,
            QStringLiteral("1.tamaskel"),
            QStringLiteral("2.tamaskel"),
            servico.certificadoCA};
  }

  TEncurtadorTeste servico;
  const QString longo =
      QStringLiteral("http://ftp1.tamaskel.test/cidades/GOIAS-GO/PM/base%20a.fbk");
  const QString reescrito =
      QStringLiteral("http://ftp2.tamaskel.test/cidades/GOIAS-GO/PM/base%20a.fbk");
};

// The long link holds &, a space, #, + and =, which must reach the service encoded yet decode back
// unchanged; the request also records the order of its keys.
TEST_F(EncurtadorReal, PedidoCodificadoNaOrdemDasChaves) {
  const QString link = QStringLiteral("http://ftp.cliente/c/a&b c#1+2=3.zip");
  // The scheme left out of the address means HTTPS.
  TConfiguracaoEncurtador semEsquema = configuracao(QStringLiteral("ordem"));
  semEsquema.url.remove(QStringLiteral("https://"));
  const QString curto = TEncurtador(semEsquema).encurtar(link);
  EXPECT_EQ(curto, TEncurtadorTeste::LinkCurto(link));
  const QJsonObject pedido = servico.ultimoPedido(QStringLiteral("ordem"));
  EXPECT_EQ(pedido[QStringLiteral("longUrl")].toString(), link);
  EXPECT_EQ(pedido[QStringLiteral("version")].toString(), QStringLiteral("2.0.1"));
  EXPECT_EQ(pedido[QStringLiteral("apiKey")].toString(), servico.chave);
  EXPECT_EQ(pedido[QStringLiteral("chaves")].toArray(),
            QJsonArray({QStringLiteral("version"), QStringLiteral("longUrl"),
                        QStringLiteral("login"), QStringLiteral("apiKey")}));
  EXPECT_FALSE(pedido[QStringLiteral("alvo")].toString().contains(u' '));
}

// A link on the marker host is rewritten before it is sent, so the service shortens and records
// the ftp2 address.
TEST_F(EncurtadorReal, LinkDoHostPrincipalEncurtadoComoDoHostDeDownload) {
  EXPECT_EQ(TEncurtador(configuracao(QStringLiteral("host"))).encurtar(longo),
            TEncurtadorTeste::LinkCurto(reescrito));
  EXPECT_EQ(servico.ultimoPedido(QStringLiteral("host"))[QStringLiteral("longUrl")].toString(),
            reescrito);
}

TEST_F(EncurtadorReal, QualquerFalhaDaOLinkLongoReescrito) {
  // Each of these logins makes the service answer badly in its own way, and each result must still
  // be the rewritten link.
  const char* respostasRuins[] = {"sete", "nove", "curto", "lixo", "erro"};
  for (const char* login : respostasRuins)
    EXPECT_EQ(TEncurtador(configuracao(QLatin1String(login))).encurtar(longo), reescrito) << login;

  TConfiguracaoEncurtador chaveErrada = configuracao(QStringLiteral("chave"));
  chaveErrada.chave = QStringLiteral("outra");
  TConfiguracaoEncurtador semServidor = configuracao(QStringLiteral("porta"));
  semServidor.url = QStringLiteral("https://localhost:%1").arg(portaSemServidor());
  // Without the stand-in's authority its certificate is not trusted.
  TConfiguracaoEncurtador semConfianca = configuracao(QStringLiteral("confianca"));
  semConfianca.certificadoCA.clear();
  TConfiguracaoEncurtador semEndereco = configuracao(QStringLiteral("vazio"));
  semEndereco.url.clear();
  for (const auto& falha : {chaveErrada, semServidor, semConfianca, semEndereco})
    EXPECT_EQ(TEncurtador(falha).encurtar(longo), reescrito) << falha.url.toStdString();
  // With the authority cleared the TLS handshake fails first, so no request reaches the service to
  // be recorded.
  EXPECT_TRUE(servico.ultimoPedido(QStringLiteral("confianca")).isEmpty());
}

}  // namespace
