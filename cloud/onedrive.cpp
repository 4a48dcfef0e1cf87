/*
 * Drives OneDrive through Microsoft Graph for the shared cloud base. Each operation builds a path
 * relative to the Graph address. pedir sends it through the base's chamar, which adds the bearer
 * token, and pedirJson turns any non-success answer into ENuvem through falhar. Items are
 * addressed by id and the root by /me/drive/root, and ItemOneDrive turns each JSON item into a
 * TItemRemoto whose hash the base checks later. A non-empty upload opens a session, then repeats
 * enviarParte, which returns the next offset from nextExpectedRanges until the last part yields
 * the item, and conferirEnvio then compares its size and hash with what was sent.
 */
#include "cloud/onedrive.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// The $select list asked of every listing holds only the fields ItemOneDrive reads; the hashes
// come inside "file".
const QString Campos = QStringLiteral("id,name,size,folder,file,lastModifiedDateTime");

// Every Graph failure ends here, so the message carries the operation, the HTTP status and the
// service's reason, and TipoFalhaHttp classifies it as not found, network or refusal.
[[noreturn]] void falhar(const QString& operacao, const TRespostaHttp& resposta) {
  throw ENuvem(QStringLiteral("%1 no OneDrive falhou (HTTP %2): %3")
                   .arg(operacao)
                   .arg(resposta.status)
                   .arg(MotivoErro(resposta)),
               TipoFalhaHttp(resposta));
}

// Percent-encodes the whole name, slashes and spaces included, so "a/b c.zip" becomes
// "a%2Fb%20c.zip" and stays one segment of the ":/name:" address.
QString nomeNoCaminho(const QString& nome) {
  return QString::fromLatin1(QUrl::toPercentEncoding(nome));
}

}  // namespace

// Missing fields come out empty, false or zero, and an unparsable date leaves an invalid
// QDateTime.
TItemRemoto ItemOneDrive(const QJsonObject& item) {
  TItemRemoto resultado;
  resultado.nome = item.value(QLatin1String("name")).toString();
  resultado.pasta = item.contains(QLatin1String("folder"));
  resultado.tamanho = item.value(QLatin1String("size")).toInteger();
  resultado.modificacao = QDateTime::fromString(
      item.value(QLatin1String("lastModifiedDateTime")).toString(), Qt::ISODate);
  resultado.id = item.value(QLatin1String("id")).toString();
  // OneDrive for Business gives QuickXorHash only.
  const QJsonObject hashes =
      item.value(QLatin1String("file")).toObject().value(QLatin1String("hashes")).toObject();
  const QString sha256 = hashes.value(QLatin1String("sha256Hash")).toString();
  // SHA-256 wins when both hashes are given. With neither, TextoHash gets an empty value and the
  // item's hash is empty, so LerHash finds none and the content checks are skipped.
  resultado.hash =
      sha256.isEmpty()
          ? TextoHash(TTipoHash::QuickXor, hashes.value(QLatin1String("quickXorHash")).toString())
          : TextoHash(TTipoHash::Sha256, sha256);
  return resultado;
}

// "26-" or "26-99" of nextExpectedRanges.
qint64 InicioEsperadoOneDrive(const QJsonObject& sessao, qint64 total) {
  // Only the first range counts; an absent or empty array gives an empty string here.
  const QString faixa =
      sessao.value(QLatin1String("nextExpectedRanges")).toArray().at(0).toString();
  bool ok = false;
  // For "26-99" the first section is "26"; for "" or "abc" toLongLong fails and ok stays false.
  const qint64 inicio = faixa.section(u'-', 0, 0).toLongLong(&ok);
  // An offset outside the file would send the upload loop out of range, so it becomes -1: with
  // total 100, "26-" gives 26 and "120-" gives -1.
  return ok && inicio >= 0 && inicio <= total ? inicio : -1;
}

TZEVCloudOneDrive::TZEVCloudOneDrive(const TEnderecosNuvem& enderecos, const QString& arquivoTokens)
    : TZEVCloudBase(arquivoTokens, enderecos.certificadoCA), FEnderecos(enderecos) {}

TPedidoConsentimento TZEVCloudOneDrive::paginaConsentimento() const {
  // The fields are the consent page, an empty client id that consentimento fills with the app key,
  // the localhost return address on the configured port, and extra query parameters;
  // offline_access is the scope that yields a refresh token.
  return {FEnderecos.microsoftAutorizacao + QStringLiteral("/common/oauth2/v2.0/authorize"),
          {},
          QStringLiteral("http://localhost:%1/").arg(FEnderecos.microsoftPortaRetorno),
          {{QStringLiteral("scope"), QStringLiteral("offline_access Files.ReadWrite")},
           {QStringLiteral("ui_locales"), QStringLiteral("pt-BR")}}};
}

QString TZEVCloudOneDrive::enderecoToken() const {
  return FEnderecos.microsoftAutorizacao + QStringLiteral("/common/oauth2/v2.0/token");
}

// --- Requests

TRespostaHttp TZEVCloudOneDrive::pedir(const QByteArray& metodo, const QString& url,
                                       const QJsonObject& corpo) {
  TPedidoHttp pedido;
  pedido.metodo = metodo;
  // Absolute addresses (a nextLink page) pass unchanged; a relative path gets the Graph address
  // and /v1.0 in front, so "/me/drive" becomes <graph>/v1.0/me/drive.
  pedido.url = url.startsWith(QLatin1String("https://")) || url.startsWith(QLatin1String("http://"))
                   ? url
                   : FEnderecos.microsoftGraph + QStringLiteral("/v1.0") + url;
  // Only POST carries a JSON body. A POST given no body still sends "{}", and GET and DELETE go
  // without Content-Type.
  if (metodo == "POST") {
    pedido.cabecalhos = {"Content-Type: application/json"};
    pedido.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
  }
  return chamar(pedido);
}

QJsonObject TZEVCloudOneDrive::pedirJson(const QByteArray& metodo, const QString& url,
                                         const QString& operacao, const QJsonObject& corpo) {
  const TRespostaHttp resposta = pedir(metodo, url, corpo);
  // falhar never returns, so ObjetoJson sees only successful answers; it still raises ENuvem when
  // the body is not a JSON object.
  if (!resposta.sucesso()) falhar(operacao, resposta);
  return ObjetoJson(resposta);
}

QString TZEVCloudOneDrive::caminhoItem(const TItemNuvem& item) const {
  // An empty TItemNuvem stands for the drive's root, which is how listarItens(std::nullopt) lists
  // the root.
  return item ? QStringLiteral("/me/drive/items/") + item->id : QStringLiteral("/me/drive/root");
}

void TZEVCloudOneDrive::testarAcesso() {
  // Any authenticated GET proves the tokens; a second 401 comes out of chamar as ETokenRecusado.
  pedirJson("GET", QStringLiteral("/me/drive"), QStringLiteral("O acesso"));
}

// --- Folders

TListaNuvem TZEVCloudOneDrive::listarItens(const TItemNuvem& pasta) {
  TListaNuvem lista;
  QString pagina = caminhoItem(pasta) + QStringLiteral("/children?$select=") + Campos;
  // Pages are fetched while a nextLink is given, and exigirOutraPagina stops the listing at
  // PaginasMaximas pages, so a service that keeps sending links cannot loop forever.
  for (int lidas = 0; !pagina.isEmpty(); ++lidas) {
    if (lidas > 0) exigirOutraPagina(lidas);
    const QJsonObject resposta = pedirJson("GET", pagina, QStringLiteral("A listagem"));
    for (const QJsonValue entrada : resposta.value(QLatin1String("value")).toArray())
      lista << ItemOneDrive(entrada.toObject());
    // The next page goes with the token: only to the API address.
    pagina = resposta.value(QLatin1String("@odata.nextLink")).toString();
    // The link must share the Graph address's scheme, host and port, carry no user info and lie
    // under its path.
    if (!pagina.isEmpty()) ExigirEnderecoDaApi(pagina, FEnderecos.microsoftGraph);
  }
  return lista;
}

// A folder made meanwhile by someone else is taken as it is.
TItemRemoto TZEVCloudOneDrive::criarPasta(const TItemNuvem& pai, const QString& nome) {
  // conflictBehavior "fail" makes an existing name answer 409 instead of the service renaming the
  // new folder.
  const TRespostaHttp resposta =
      pedir("POST", caminhoItem(pai) + QStringLiteral("/children"),
            {{QStringLiteral("name"), nome},
             {QStringLiteral("folder"), QJsonObject()},
             {QStringLiteral("@microsoft.graph.conflictBehavior"), QStringLiteral("fail")}});
  if (resposta.status == 409) {
    // ItemDeNome may return a file of that name, which abrirPasta then rejects. If nothing of that
    // name is found, the 409 falls through to falhar.
    if (TItemNuvem existente = ItemDeNome(listarItens(pai), nome)) return *existente;
  }
  if (!resposta.sucesso()) falhar(QStringLiteral("A criação da pasta %1").arg(nome), resposta);
  return ItemOneDrive(ObjetoJson(resposta));
}

// --- Files

// The session replaces a file of the same name only once the last part is in, and only then are
// the hashes known: a file that does not match is deleted after it.
TItemRemoto TZEVCloudOneDrive::enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente,
                                          IOrigemEnvio& origem, const QString& nome) {
  // Wrapping the origin opens its data once and hashes it as SHA-256 and QuickXor while parts
  // pass, so whichever kind the drive reports can be compared at the end.
  TArquivoEnvio arquivo(origem, hashesDoEnvio());
  const qint64 total = arquivo.tamanho();
  const TAvisoTransferencia trabalho(acompanhamento(), TSentido::Envio, total);
  const QString operacao = QStringLiteral("O envio de %1").arg(nome);
  // For folder id X and name "a b.zip" this gives /me/drive/items/X:/a%20b.zip:, to which /content
  // or /createUploadSession is appended.
  const QString destino = caminhoItem(pasta) + u':' + u'/' + nomeNoCaminho(nome) + u':';
  QJsonObject final;
  if (total == 0) {
    // Upload sessions take no empty file; a simple upload does.
    TPedidoHttp pedido;
    pedido.metodo = "PUT";
    pedido.url =
        FEnderecos.microsoftGraph + QStringLiteral("/v1.0") + destino + QStringLiteral("/content");
    const TRespostaHttp resposta = chamar(pedido);
    if (!resposta.sucesso()) falhar(operacao, resposta);
    // The simple upload answers with the created item, which is read in the same way as a
    // session's last answer.
    final = ObjetoJson(resposta);
  } else {
    // The session's address is pre-authenticated, wherever it lies: it takes no token.
    const QString sessao =
        pedirJson("POST", destino + QStringLiteral("/createUploadSession"), operacao,
                  {{QStringLiteral("item"),
                    QJsonObject{{QStringLiteral("@microsoft.graph.conflictBehavior"),
                                 QStringLiteral("replace")}}}})
            .value(QLatin1String("uploadUrl"))
            .toString();
    // A successful answer without uploadUrl leaves nowhere to send the parts.
    if (sessao.isEmpty())
      throw ENuvem(QStringLiteral("%1: o OneDrive não abriu o envio.").arg(operacao));
    // Only the scheme is checked (https, or http when the Graph address itself is http), because
    // the session usually lives on another host.
    ExigirEnderecoAceito(sessao, FEnderecos.microsoftGraph, QStringLiteral("o envio"));
    TAvancoEnvio avanco(nome);
    // The loop ends once enviarParte fills final. TAvancoEnvio raises ENuvem after PartesSemAvanco
    // answers in a row that do not pass the furthest offset, so a session stuck on one range
    // stops.
    for (qint64 deslocamento = 0; final.isEmpty();)
      deslocamento =
          avanco.registrar(enviarParte(sessao, arquivo, deslocamento, total, trabalho, final));
    // A change while the last part went is caught only now: the user hears of it all the same.
    arquivo.conferirInalterado();
  }
  TItemRemoto item = ItemOneDrive(final);
  // The size the drive confirms (-1 when absent) and the item's hash go to conferirEnvio, which
  // deletes a new file that does not match but leaves a replaced one for the version history.
  conferirEnvio(item, nome, final.value(QLatin1String("size")).toInteger(-1), arquivo,
                existente.has_value());
  return item;
}

// The offset the service expects next, or the item in `final` once the last part is in. A range
// the service already holds (416) sends the upload on from where the session stands.
qint64 TZEVCloudOneDrive::enviarParte(const QString& sessao, TArquivoEnvio& arquivo,
                                      qint64 deslocamento, qint64 total,
                                      const TAvisoTransferencia& trabalho, QJsonObject& final) {
  TPedidoHttp pedido;
  pedido.metodo = "PUT";
  pedido.url = sessao;
  pedido.origem = arquivo.dados();
  pedido.inicio = deslocamento;
  // Parts are at most TamanhoParte, 10 MiB (32 × 320 KiB): a 25 MiB file goes in parts at 0, 10
  // MiB and 20 MiB, the last one 5 MiB.
  pedido.tamanho = std::min(TamanhoParte, total - deslocamento);
  // The file is checked before the last part goes, because the service completes the file with
  // that part.
  if (deslocamento + pedido.tamanho == total) arquivo.conferirInalterado();
  // The range is inclusive: the first part of a 25 MiB file is "bytes 0-10485759/26214400".
  pedido.cabecalhos = {QStringLiteral("Content-Range: bytes %1-%2/%3")
                           .arg(deslocamento)
                           .arg(deslocamento + pedido.tamanho - 1)
                           .arg(total)
                           .toLatin1()};
  // The session address takes no token. The callback adds this part's sent bytes to its offset, so
  // progress shows the position in the whole file.
  const TRespostaHttp resposta = chamarSemToken(
      pedido, [&](qint64 enviados, qint64) { trabalho.avancar(deslocamento + enviados); });
  if (resposta.status == 202) {
    // The service names the next offset itself, which may be less than deslocamento plus the part
    // size when it kept less.
    const qint64 proximo = InicioEsperadoOneDrive(ObjetoJson(resposta), total);
    if (proximo >= 0) return proximo;
  }
  // A 416 means the service already holds that range, as after a dropped connection; the session
  // is asked where it stands instead of failing.
  if (resposta.status == 416) return deslocamentoDaSessao(sessao, total);
  if (!resposta.sucesso()) falhar(QStringLiteral("O envio"), resposta);
  // Any other success is the last part's answer, the created item, and returning total ends the
  // loop in enviarPara.
  final = ObjetoJson(resposta);
  return total;
}

// A GET on the session address reports its nextExpectedRanges; with no usable range the session is
// gone and the whole upload must start over.
qint64 TZEVCloudOneDrive::deslocamentoDaSessao(const QString& sessao, qint64 total) {
  TPedidoHttp pedido;
  pedido.url = sessao;
  const TRespostaHttp resposta = chamarSemToken(pedido);
  if (!resposta.sucesso()) falhar(QStringLiteral("O envio"), resposta);
  const qint64 proximo = InicioEsperadoOneDrive(ObjetoJson(resposta), total);
  if (proximo < 0) throw ENuvem(QStringLiteral("O OneDrive perdeu o envio; envie de novo."));
  return proximo;
}

// The drive answers with a redirect to a pre-authenticated address, often on another host: the
// bearer token does not follow it.
void TZEVCloudOneDrive::baixarItem(const TItemRemoto& item, const QString& caminho) {
  const QString operacao = QStringLiteral("O download de %1").arg(item.nome);
  const TRespostaHttp redirecionamento =
      pedir("GET", QStringLiteral("/me/drive/items/%1/content").arg(item.id));
  const QString endereco = QString::fromUtf8(redirecionamento.cabecalho("location"));
  // The code expects the 302 itself with its Location header; anything else, a 200 included, goes
  // to falhar.
  if (redirecionamento.status != 302 || endereco.isEmpty()) falhar(operacao, redirecionamento);
  TPedidoHttp pedido;
  // Only the scheme is checked, since the download address usually lies on another host.
  pedido.url =
      ExigirEnderecoAceito(endereco, FEnderecos.microsoftGraph, QStringLiteral("o download"));
  // comToken false keeps the bearer token away from the download host. The expected size is the
  // listed size, so a body of another length raises EConferencia before the file is committed.
  baixarPara(pedido, caminho, item, false, [&](const TRespostaHttp&) { return item.tamanho; });
}

void TZEVCloudOneDrive::excluirItem(const TItemRemoto& item) {
  // Deleted by id; a 404 is classified as not found through TipoFalhaHttp.
  const TRespostaHttp resposta = pedir("DELETE", QStringLiteral("/me/drive/items/") + item.id);
  if (!resposta.sucesso()) falhar(QStringLiteral("A exclusão de %1").arg(item.nome), resposta);
}

QString TZEVCloudOneDrive::linkDoItem(const TItemRemoto& item) {
  const QString operacao = QStringLiteral("O link de %1").arg(item.nome);
  // An anonymous view link: anyone holding the address can read the file without signing in.
  QString link =
      pedirJson("POST", QStringLiteral("/me/drive/items/%1/createLink").arg(item.id), operacao,
                {{QStringLiteral("type"), QStringLiteral("view")},
                 {QStringLiteral("scope"), QStringLiteral("anonymous")}})
          .value(QLatin1String("link"))
          .toObject()
          .value(QLatin1String("webUrl"))
          .toString();
  if (link.isEmpty()) throw ENuvem(QStringLiteral("%1: o OneDrive não deu o link.").arg(operacao));
  return link;
}

void TZEVCloudOneDrive::falharResposta(const QString& operacao,
                                       const TRespostaHttp& resposta) const {
  // The base calls this for failures it finds itself, such as a download's status, so the message
  // carries OneDrive's reason in the same form as the others.
  falhar(operacao, resposta);
}
