// The readers of the services' answers on answers no service should send.
#include <gtest/gtest.h>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include "cloud/dropbox.h"
#include "cloud/enderecos_nuvem.h"
#include "cloud/google_drive.h"
#include "cloud/hash_nuvem.h"
#include "cloud/onedrive.h"
#include "cloud/provedor_nuvem.h"
#include "support/cancelamento.h"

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

// The hashes against values published by others: QuickXorHash and Dropbox's content_hash from
// rclone's tests of its own implementations (backend/onedrive/quickxorhash,
// backend/dropbox/dbhash), SHA-256 from FIPS 180-2 and MD5 from RFC 1321. Each is taken whole, in
// pieces that cross its boundaries (QuickXorHash's 160 bytes, Dropbox's 4 MiB blocks) and read from
// a file.
TEST(RespostasNuvem, HashesConferemComValoresPublicados) {
  struct TCaso {
    TTipoHash tipo;
    QByteArray dados;
    QString esperado;
  };
  QList<TCaso> casos;
  const struct {
    const char* base64;
    const char* esperado;
  } quickXor[] = {
      {"", "AAAAAAAAAAAAAAAAAAAAAAAAAAA="},                              // 0 bytes
      {"Sg==", "SgAAAAAAAAAAAAAAAQAAAAAAAAA="},                          // 1 bytes
      {"tbQ=", "taAFAAAAAAAAAAAAAgAAAAAAAAA="},                          // 2 bytes
      {"/aNzzCFPS/A=", "/RjFHJgRgicsAR4ACAAAAAAAAAA="},                  // 8 bytes
      {"T6LYJIfDh81JrAK309H2JMJTXis=", "zBTHrspn3mEcohlJdIUAbjGNaNg="},  // 20 bytes
      {"DWAAX5/CIfrmErgZa8ot6ZraeSbu", "LR2Z0PjuRYGKQB/mhQAuMrAGZbQ="},  // 21 bytes
      {"Mb7EGva2rEE5fENDL85P+BsapHEEjv2/siVhKjvAQe02feExVOQSkfmuYzU/kTF1MaKjPmKF/w+c"
       "bvwfdWL8aQ==",
       "n1anP5NfvD4XDYWIeRPW3ZkPv1Y="},  // 64 bytes
      {"PfxMcUd0vIW6VbHG/uj/Y0W6qEoKmyBD0nYebEKazKaKG+UaDqBEcmQjbfQeVnVLuodMoPp7P7TR"
       "1htX5n2VnkHh22xDyoJ8C/ZQKiSNqQfXvh83judf4RVr9exJCud8Uvgip6aVZTaPrJHVjQhMCp/d"
       "EnGvqg0oN5OVkM2qqAXvA0teKUDhgNM71sDBVBCGXxNOR2bpbD1iM4dnuT0ey4L+loXEHTL0fqMe"
       "UcEi2asgImnlNakwenDzz0x57aBwyq3AspCFGB1ncX4yYCr/OaCcS5OKi/00WH+wNQU3",
       "QX/YEpG0gDsmhEpCdWhsxDzsfVE="},  // 222 bytes
      {"w0LGhqU1WXFbdavqDE4kAjEzWLGGzmTNikzqnsiXHx2KRReKVTxkv27u3UcEz9+lbMvYl4xFf2Z4"
       "aE1xRBBNd1Ke5C0zToSaYw5o4B/7X99nKK2/XaUX1byLow2aju2XJl2OpKpJg+tSJ2fmjIJTkfuY"
       "Uz574dFX6/VXxSxwGH/xQEAKS5TCsBK3CwnuG1p5SAsQq3gGVozDWyjEBcWDMdy8/AIFrj/y03Lf"
       "c/RNRCQTAfZbnf2QwV7sluw4fH3XJr07UoD0YqN+7XZzidtrwqMY26fpLZnyZjnBEt1FAZWO7RnK"
       "G5asg8xRk9YaDdedXdQSJAOy6bWEWlABj+tVAigBxavaluUH8LOj+yfCFldJjNLdi90fVHkUD/m4"
       "Mr5OtmupNMXPwuG3EQlqWUVpQoYpUYKLsk7a5Mvg6UFkiH596y5IbJEVCI1Kb3D1",
       "e3+wo77iKcILiZegnzyUNcjCdoQ="},  // 333 bytes
  };
  for (const auto& vetor : quickXor)
    casos.append({TTipoHash::QuickXor, QByteArray::fromBase64(vetor.base64),
                  QString::fromLatin1(vetor.esperado)});
  // Those many bytes 'A'.
  const struct {
    qsizetype tamanho;
    const char* esperado;
  } dropbox[] = {
      {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {1, "1cd6ef71e6e0ff46ad2609d403dc3fee244417089aa4461245a4e4fe23a55e42"},
      {4096, "8620913d33852befe09f16fff8fd75f77a83160d29f76f07e0276e9690903035"},
      {4194303, "647c8627d70f7a7d13ce96b1e7710a771a55d41a62c3da490d92e56044d311fa"},
      {4194304, "d4d63bac5b866c71620185392a8a6218ac1092454a2d16f820363b69852befa3"},
      {4194305, "8f553da8d00d0bf509d8470e242888be33019c20c0544811f5b2b89e98360b92"},
      {8388609, "02c8a4aefc2bfc9036f89a7098001865885938ca580e5c9e5db672385edd303c"},
  };
  for (const auto& vetor : dropbox)
    casos.append(
        {TTipoHash::Dropbox, QByteArray(vetor.tamanho, 'A'), QString::fromLatin1(vetor.esperado)});
  casos.append(
      {TTipoHash::Sha256, "abc",
       QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")});
  casos.append({TTipoHash::Md5, "abc", QStringLiteral("900150983cd24fb0d6963f7d28e17f72")});

  const QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("dados"));
  const TCancelamento cancelamento;
  for (const TCaso& caso : casos) {
    SCOPED_TRACE(QStringLiteral("%1, %2 bytes")
                     .arg(NomeHash(caso.tipo))
                     .arg(caso.dados.size())
                     .toStdString());
    for (const qsizetype pedaco : {qsizetype{3}, qsizetype{160}, qsizetype{1024 * 1024 + 1},
                                   std::max<qsizetype>(caso.dados.size(), 1)}) {
      if (pedaco == 3 && caso.dados.size() > 4096) continue;  // byte by byte would only be slow
      TCalculoHash calculo(caso.tipo);
      for (qsizetype inicio = 0; inicio < caso.dados.size(); inicio += pedaco)
        calculo.acrescentar(QByteArrayView(caso.dados)
                                .sliced(inicio)
                                .first(std::min(pedaco, caso.dados.size() - inicio)));
      EXPECT_EQ(calculo.valor(), caso.esperado) << "em pedaços de " << pedaco;
    }
    QFile saida(arquivo);
    ASSERT_TRUE(saida.open(QIODevice::WriteOnly | QIODevice::Truncate));
    saida.write(caso.dados);
    saida.close();
    EXPECT_EQ(HashDoArquivo(caso.tipo, arquivo, cancelamento), caso.esperado);
  }
}

// An upload's bytes as the requests read them: a part read again after a dropped connection
// counts once, and bytes the service said it already held (skipped) are read for the hash at the
// end; the result is the hash of the bytes, not of the reads.
TEST(RespostasNuvem, HashDoEnvioContaCadaByteUmaVez) {
  constexpr qint64 MiB = qint64{1024} * 1024;
  const QByteArray dados(8388609, 'A');
  auto buffer = std::make_unique<QBuffer>();
  buffer->setData(dados);
  TLeituraComHash leitura(std::move(buffer), {TTipoHash::Dropbox, TTipoHash::Sha256});
  ASSERT_TRUE(leitura.open(QIODevice::ReadOnly));
  const struct {
    qint64 inicio;
    qint64 fim;
  } leituras[] = {{0, 3 * MiB}, {MiB, 5 * MiB}, {7 * MiB, dados.size()}};
  for (const auto& trecho : leituras) {
    ASSERT_TRUE(leitura.seek(trecho.inicio));
    EXPECT_EQ(leitura.read(trecho.fim - trecho.inicio),
              dados.mid(trecho.inicio, trecho.fim - trecho.inicio));
  }
  EXPECT_EQ(leitura.hash(TTipoHash::Dropbox, dados.size()),
            QStringLiteral("02c8a4aefc2bfc9036f89a7098001865885938ca580e5c9e5db672385edd303c"));
  EXPECT_EQ(leitura.hash(TTipoHash::Md5, dados.size()), QString());
  EXPECT_EQ(leitura.hash(TTipoHash::Dropbox, dados.size() + 1), QString());
}

// The hash an entry keeps: SHA-256 where the service gives it (OneDrive writes it in upper case),
// else its other one; nothing for a folder or an entry without hashes.
TEST(RespostasNuvem, ItemGuardaOHashQueOServicoInforma) {
  using TLeitor = QString (*)(const QJsonObject&);
  const TLeitor dropbox = [](const QJsonObject& o) { return ItemDropbox(o).hash; };
  const TLeitor google = [](const QJsonObject& o) { return ItemGoogleDrive(o).hash; };
  const TLeitor onedrive = [](const QJsonObject& o) { return ItemOneDrive(o).hash; };
  const struct {
    TLeitor ler;
    const char* json;
    const char* esperado;
  } casos[] = {
      {dropbox, R"({".tag":"file","content_hash":"AB12"})", "dropbox:ab12"},
      {dropbox, R"({".tag":"folder"})", ""},
      {google, R"({"sha256Checksum":"ab12","md5Checksum":"cd34"})", "sha256:ab12"},
      {google, R"({"md5Checksum":"CD34"})", "md5:cd34"},
      {google, R"({"mimeType":"application/vnd.google-apps.folder"})", ""},
      {onedrive, R"({"file":{"hashes":{"quickXorHash":"aB+=","sha256Hash":"AB12"}}})",
       "sha256:ab12"},
      {onedrive, R"({"file":{"hashes":{"quickXorHash":"aB+="}}})", "quickxor:aB+="},
      {onedrive, R"({"file":{}})", ""},
      {onedrive, R"({"folder":{"childCount":0}})", ""},
  };
  for (const auto& caso : casos)
    EXPECT_EQ(caso.ler(ObjetoJson(comCorpo(caso.json))), QLatin1String(caso.esperado)) << caso.json;
}
