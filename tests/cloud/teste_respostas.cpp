// The readers of the services' answers on answers no service should send.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "cloud/dropbox.h"
#include "cloud/enderecos_nuvem.h"
#include "cloud/google_drive.h"
#include "cloud/onedrive.h"
#include "cloud/provedor_nuvem.h"

namespace {

constexpr qint64 Total = 100;

TRespostaHttp comCorpo(const QByteArray& corpo) {
  TRespostaHttp resposta;
  resposta.status = 200;
  resposta.corpo = corpo;
  return resposta;
}

}  // namespace

// An offset the service gives is taken only where it lies within the upload; anything else
// (past the end, negative, unreadable, beyond 64 bits) is none.
TEST(RespostasNuvem, DeslocamentosForaDoEnvioNaoSaoAceitos) {
  const struct {
    const char* range;
    qint64 esperado;
  } faixasDrive[] = {{"", 0},
                     {"bytes=0-41", 42},
                     {"bytes=0-99", 100},
                     {"bytes=0-100", -1},
                     {"bytes=0--5", -1},
                     {"bytes=0-x", -1},
                     {"bytes=0-9223372036854775807", -1}};
  for (const auto& caso : faixasDrive) {
    TRespostaHttp resposta = comCorpo({});
    resposta.cabecalhos = {{"range", caso.range}};
    EXPECT_EQ(ProximoDeslocamentoGoogleDrive(resposta, Total), caso.esperado) << caso.range;
  }

  const struct {
    const char* sessao;
    qint64 esperado;
  } sessoesGraph[] = {{R"({"nextExpectedRanges":["26-"]})", 26},
                      {R"({"nextExpectedRanges":["26-99","120-"]})", 26},
                      {R"({"nextExpectedRanges":["100-"]})", 100},
                      {R"({"nextExpectedRanges":["101-"]})", -1},
                      {R"({"nextExpectedRanges":["-5-"]})", -1},
                      {R"({"nextExpectedRanges":[]})", -1},
                      {R"({})", -1}};
  for (const auto& caso : sessoesGraph)
    EXPECT_EQ(InicioEsperadoOneDrive(ObjetoJson(comCorpo(caso.sessao)), Total), caso.esperado)
        << caso.sessao;

  const struct {
    const char* erro;
    qint64 esperado;
  } errosDropbox[] = {{R"({"error":{"correct_offset":50}})", 50},
                      {R"({"error":{"correct_offset":101}})", -1},
                      {R"({"error":{"correct_offset":-3}})", -1},
                      {R"({"error":{}})", -1},
                      {"incorrect_offset", -1}};
  for (const auto& caso : errosDropbox)
    EXPECT_EQ(DeslocamentoCorretoDropbox(comCorpo(caso.erro), Total), caso.esperado) << caso.erro;
}

// A token that could split the token file's line (or an HTTP header) is refused; any other comes
// back from the file exactly as the service gave it.
TEST(RespostasNuvem, TokensSoEntramSeVoltamDoArquivoComoVieram) {
  for (const char* resposta :
       {R"({"access_token":"a\r\nTokenRenovacao=x","refresh_token":"r"})",
        R"({"access_token":"a","refresh_token":"r\nExpira=2099-01-01T00:00:00Z"})",
        R"({"access_token":"a\u0000b"})", R"({"access_token":"ação"})"})
    EXPECT_THROW(TokensDaResposta(comCorpo(resposta), {}), ENuvem) << resposta;

  QTemporaryDir pasta;
  const TArmazemTokens armazem(QDir(pasta.path()).filePath(QStringLiteral("tokens.tc")));
  const QDateTime agora(QDate(2024, 3, 5), QTime(14, 7, 9), Qt::UTC);
  const TTokens tokens = TokensDaResposta(
      comCorpo(R"({"access_token":"\"ya29.a0\"","refresh_token":" M.C5!*$= ","expires_in":60})"),
      {}, agora);
  armazem.gravar(tokens);
  const TTokens lidos = armazem.ler();
  EXPECT_EQ(lidos.acesso, QStringLiteral("\"ya29.a0\""));
  EXPECT_EQ(lidos.renovacao, QStringLiteral(" M.C5!*$= "));
  EXPECT_EQ(lidos.expira, agora.addSecs(60));
}

// The token goes only to the API address (scheme, host, port and path prefix, after "." and ".."
// are resolved); other addresses are called without it, over https only (over http only where the
// API itself is plain http, as the loopback stand-ins may be).
TEST(RespostasNuvem, EnderecoDevolvidoSoLevaOTokenParaAApi) {
  using enum TEnderecoDevolvido;
  const struct {
    const char* api;
    const char* endereco;
    TEnderecoDevolvido esperado;
  } casos[] = {
      {"https://graph.microsoft.com", "https://graph.microsoft.com/v1.0/me/drive?$skiptoken=3",
       DaApi},
      {"https://graph.microsoft.com", "https://GRAPH.microsoft.com:443/v1.0/x", DaApi},
      {"https://graph.microsoft.com", "https://graph.microsoft.com:8443/v1.0/x", Externo},
      {"https://graph.microsoft.com", "https://graph.microsoft.com.evil.example/v1.0", Externo},
      {"https://graph.microsoft.com", "https://graph.microsoft.com@evil.example/v1.0", Externo},
      {"https://graph.microsoft.com", "https://u:p@graph.microsoft.com/v1.0", Externo},
      {"https://graph.microsoft.com", "https://api.onedrive.com/rup/abc", Externo},
      {"https://graph.microsoft.com", "http://graph.microsoft.com/v1.0/x", Recusado},
      {"https://graph.microsoft.com", "http://api.onedrive.com/rup/abc", Recusado},
      {"https://graph.microsoft.com", "ftp://graph.microsoft.com/x", Recusado},
      {"https://graph.microsoft.com", "file:///etc/passwd", Recusado},
      {"https://graph.microsoft.com", "/v1.0/me/drive", Recusado},
      {"https://graph.microsoft.com", "", Recusado},
      {"https://h.example/api", "https://h.example/api/files", DaApi},
      {"https://h.example/api/", "https://h.example/api", DaApi},
      {"https://h.example/api", "https://h.example/apis/files", Externo},
      {"https://h.example/api", "https://h.example/api/../upload/x", Externo},
      {"https://h.example/api", "https://h.example/api/%2e%2e/upload/x", Externo},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080/upload?id=1", DaApi},
      {"http://127.0.0.1:8080", "http://127.0.0.1:9090/upload?id=1", Externo},
      {"http://127.0.0.1:8080", "https://127.0.0.1:8080/upload", Externo},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(EnderecoDevolvido(QString::fromUtf8(caso.endereco), QString::fromUtf8(caso.api)),
              caso.esperado)
        << caso.api << " " << caso.endereco;
}

// OneDrive's return port as the deployment names it; anything that is not a port is none given.
TEST(RespostasNuvem, PortaDeRetornoDoOneDriveVemDaImplantacao) {
  const struct {
    const char* linha;
    int porta;
  } casos[] = {
      {"MicrosoftPortaRetorno=9123", 9123},
      {"MicrosoftPortaRetorno= 80 ", 80},
      {"", 8889},
      {"MicrosoftPortaRetorno=", 8889},
      {"MicrosoftPortaRetorno=abc", 8889},
      {"MicrosoftPortaRetorno=0", 8889},
      {"MicrosoftPortaRetorno=70000", 8889},
  };
  const QTemporaryDir pasta;
  const QString caminho = pasta.filePath(QStringLiteral("FTPTamaskel.deploy"));
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.linha);
    QFile arquivo(caminho);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(QByteArray("[CLOUD]\r\n") + caso.linha + "\r\n");
    arquivo.close();
    EXPECT_EQ(TEnderecosNuvem::daImplantacao(TImplantacao(caminho)).microsoftPortaRetorno,
              caso.porta);
  }
}
