// What the diagnostic log keeps of an HTTPS request, and what it never keeps.
#include <gtest/gtest.h>

#include "net/diario_http.h"

namespace {

const QString Token = QStringLiteral("sl.Bq3x-Tk_9fQ2ZwLmN0pRsTuVwXyZ012345abcdEF");

TEST(DiarioHttp, SemSegredosEscondeCredenciaisEMantemOResto) {
  const struct {
    QString texto;
    QString esperado;
  } casos[] = {
      {QStringLiteral(R"({"access_token": "curto", "token_type": "bearer"})"),
       QStringLiteral(R"({"access_token": "***", "token_type": "***"})")},
      {QStringLiteral("code=4/0AbC&state=xyz&client_secret=s3&code_verifier=v"),
       QStringLiteral("code=***&state=xyz&client_secret=***&code_verifier=***")},
      {QStringLiteral(R"({"error":{"code":403,"message":"User Rate Limit Exceeded"}})"),
       QStringLiteral(R"({"error":{"code":403,"message":"User Rate Limit Exceeded"}})")},
      {QStringLiteral("Authorization: Bearer abc.def"),
       QStringLiteral("Authorization: Bearer ***")},
      {QStringLiteral("sessão ") + Token + QStringLiteral(" expirou"),
       QStringLiteral("sessão *** expirou")},
      {QStringLiteral(R"({"error": "invalid_grant", "error_description": "code doesn't exist"})"),
       QStringLiteral(R"({"error": "invalid_grant", "error_description": "code doesn't exist"})")},
      {QStringLiteral(R"({"error": {"code": "InvalidAuthenticationToken", "message": "x"}})"),
       QStringLiteral(R"({"error": {"code": "InvalidAuthenticationToken", "message": "x"}})")},
      {QStringLiteral("/2/sharing/create_shared_link_with_settings ") + Token.toLower(),
       QStringLiteral("/2/sharing/create_shared_link_with_settings ***")},
      {QStringLiteral("/me/drive/root:/cidades/SAO_PAULO-SP/PM/QMRT/qmrt 2024.fbk:/content"),
       QStringLiteral("/me/drive/root:/cidades/SAO_PAULO-SP/PM/QMRT/qmrt 2024.fbk:/content")},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(SemSegredos(caso.texto), caso.esperado) << caso.texto.toStdString();
}

TEST(DiarioHttp, LinhaSemConsultaNemUsuarioComStatusETempo) {
  EXPECT_EQ(LinhaDiarioHttp("GET",
                            QStringLiteral("https://eu:senha@encurta.test:8443/api/v3/"
                                           "shorten?login=eu&apiKey=k123&longUrl=x#frag"),
                            200, 35, "{\"access_token\": \"nunca\"}"),
            QStringLiteral("GET https://encurta.test:8443/api/v3/shorten 200 (35 ms)"));
  EXPECT_EQ(LinhaDiarioHttp("PUT", QStringLiteral("https://up.test/_sessao/") + Token, 202, 7, {}),
            QStringLiteral("PUT https://up.test/_sessao/*** 202 (7 ms)"));
}

TEST(DiarioHttp, ErroTrazOTextoDoServicoCurtoESemToken) {
  const QByteArray corpo = R"({"error": {"message": "Token )" + Token.toUtf8() +
                           R"( invalid",   "refresh_token": "r1"}, "x": ")" +
                           QByteArray("palavra ").repeated(200) + "\"}";
  const QString linha =
      LinhaDiarioHttp("POST", QStringLiteral("https://oauth.test/token"), 400, 12, corpo);
  EXPECT_TRUE(linha.startsWith(QStringLiteral(
      R"(POST https://oauth.test/token 400 (12 ms): {"error": {"message": "Token *** invalid", )"
      R"("refresh_token": "***"}, "x": ")")))
      << linha.toStdString();
  EXPECT_LT(linha.size(), 400);
  EXPECT_TRUE(linha.endsWith(QStringLiteral("...")));
  EXPECT_EQ(
      LinhaDiarioHttpSemResposta("GET", QStringLiteral("https://x.test/a?key=1"), 30001,
                                 QStringLiteral("Couldn't connect to server")),
      QStringLiteral("GET https://x.test/a sem resposta (30001 ms): Couldn't connect to server"));
}

}  // namespace
