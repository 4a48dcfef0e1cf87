/*
 * Google Drive over its v3 REST API, on top of the shared cloud base. Requests go through pedir
 * and pedirJson, which hand chamar the rate-limit test and turn any failure into ENuvem with the
 * service's reason. buscar pages through files.list. An upload opens a resumable session with
 * abrirSessao, then enviarParte sends slices of TamanhoParte until the service answers with the
 * file's metadata, which enviarPara checks against the hashes taken while reading. Downloads,
 * deletions and links are calls on the item's id.
 */
#include "cloud/google_drive.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The MIME type Drive gives folders; it tells folders from files in answers and in queries.
const QString TipoPasta = QStringLiteral("application/vnd.google-apps.folder");
// Drive gives only the fields asked for: the checksums too.
const QString CamposItem =
    QStringLiteral("id,name,mimeType,size,modifiedTime,createdTime,sha256Checksum,md5Checksum");
constexpr int TamanhoPagina = 1000;

QString idDe(const TItemNuvem& pasta) {
  // An empty optional stands for the drive's root, which Drive accepts as the id "root".
  return pasta ? pasta->id : QStringLiteral("root");
}

[[noreturn]] void falhar(const QString& operacao, const TRespostaHttp& resposta) {
  // The message carries the operation, the HTTP status and the service's reason. The failure kind
  // comes from TipoFalhaHttp, so callers can act on it.
  throw ENuvem(QStringLiteral("%1 no Google Drive falhou (HTTP %2): %3")
                   .arg(operacao)
                   .arg(resposta.status)
                   .arg(MotivoErro(resposta)),
               TipoFalhaHttp(resposta));
}

}  // namespace

TItemRemoto ItemGoogleDrive(const QJsonObject& arquivo) {
  TItemRemoto item;
  // Missing fields come out empty or zero. A folder has no size, so its tamanho is 0, and a
  // missing modifiedTime gives an invalid QDateTime.
  item.nome = arquivo.value(QLatin1String("name")).toString();
  item.pasta = arquivo.value(QLatin1String("mimeType")).toString() == TipoPasta;
  // Drive sends the size as a decimal string: 64 bits whole.
  item.tamanho = arquivo.value(QLatin1String("size")).toString().toLongLong();
  item.modificacao =
      QDateTime::fromString(arquivo.value(QLatin1String("modifiedTime")).toString(), Qt::ISODate);
  item.id = arquivo.value(QLatin1String("id")).toString();
  // Files stored before Drive computed SHA-256 have MD5 only.
  const QString sha256 = arquivo.value(QLatin1String("sha256Checksum")).toString();
  // When both checksums are missing, TextoHash gets an empty value and returns an empty string, so
  // the item carries no hash.
  item.hash = sha256.isEmpty() ? TextoHash(TTipoHash::Md5,
                                           arquivo.value(QLatin1String("md5Checksum")).toString())
                               : TextoHash(TTipoHash::Sha256, sha256);
  return item;
}

bool LimiteDeTaxaGoogleDrive(const TRespostaHttp& resposta) {
  // Only a 403 whose errors list names one of the two rate-limit reasons counts. Any other 403,
  // such as a permission refusal, stays a plain failure.
  if (resposta.status != 403) return false;
  for (const QJsonValue erro : ObjetoErro(resposta).value(QLatin1String("errors")).toArray()) {
    const QString motivo = erro.toObject().value(QLatin1String("reason")).toString();
    if (motivo == QLatin1String("userRateLimitExceeded") ||
        motivo == QLatin1String("rateLimitExceeded"))
      return true;
  }
  return false;
}

// "bytes=0-N": N + 1; no Range means nothing is stored yet.
qint64 ProximoDeslocamentoGoogleDrive(const TRespostaHttp& resposta, qint64 total) {
  const QByteArray faixa = resposta.cabecalho("range");
  const qsizetype traco = faixa.indexOf('-');
  if (traco < 0) return 0;
  bool ok = false;
  // For example, "bytes=0-8388607" with a total of 20000000 gives 8388608. A last byte of 19999999
  // gives 20000000, the whole file. A last byte that is not a number, or is total or more, gives
  // -1.
  const qint64 ultimo = faixa.mid(traco + 1).toLongLong(&ok);
  return ok && ultimo >= 0 && ultimo < total ? ultimo + 1 : -1;
}

QString ValorConsultaDrive(const QString& texto) {
  QString escapado = texto;
  // Backslashes are doubled first, so the backslashes added before quotes are not doubled again.
  // O'Neil\x becomes 'O\'Neil\\x'.
  escapado.replace(u'\\', QLatin1String("\\\\")).replace(u'\'', QLatin1String("\\'"));
  return u'\'' + escapado + u'\'';
}

TZEVCloudGoogleDrive::TZEVCloudGoogleDrive(const TEnderecosNuvem& enderecos,
                                           const QString& arquivoTokens)
    : TZEVCloudBase(arquivoTokens, enderecos.certificadoCA), FEnderecos(enderecos) {}

TPedidoConsentimento TZEVCloudGoogleDrive::paginaConsentimento() const {
  return {FEnderecos.googleAutorizacao + QStringLiteral("/o/oauth2/v2/auth"),
          {},
          QStringLiteral("http://127.0.0.1:%1").arg(GetPortaCallback()),
          {{QStringLiteral("scope"), QStringLiteral("https://www.googleapis.com/auth/drive")},
           {QStringLiteral("access_type"), QStringLiteral("offline")},
           {QStringLiteral("prompt"), QStringLiteral("consent")},
           {QStringLiteral("hl"), QStringLiteral("pt-BR")}}};
}

QString TZEVCloudGoogleDrive::enderecoToken() const {
  return FEnderecos.googleToken + QStringLiteral("/token");
}

// --- Requests

TRespostaHttp TZEVCloudGoogleDrive::pedir(const QByteArray& metodo, const QString& caminho,
                                          const QJsonObject& corpo) {
  TPedidoHttp pedido;
  pedido.metodo = metodo;
  pedido.url = FEnderecos.googleApi + caminho;
  pedido.passageira = LimiteDeTaxaGoogleDrive;
  // Only POST and PATCH send the JSON body, so for GET and DELETE the corpo argument is ignored.
  if (metodo == "POST" || metodo == "PATCH") {
    pedido.cabecalhos = {"Content-Type: application/json; charset=UTF-8"};
    pedido.corpo = QJsonDocument(corpo).toJson(QJsonDocument::Compact);
  }
  return chamar(pedido);
}

QJsonObject TZEVCloudGoogleDrive::pedirJson(const QByteArray& metodo, const QString& caminho,
                                            const QString& operacao, const QJsonObject& corpo) {
  const TRespostaHttp resposta = pedir(metodo, caminho, corpo);
  // A failed answer throws through falhar before any JSON is read, so callers only ever get a
  // parsed object.
  if (!resposta.sucesso()) falhar(operacao, resposta);
  return ObjetoJson(resposta);
}

void TZEVCloudGoogleDrive::testarAcesso() {
  // Asks for the user field alone, a small answer that still proves the token works. The answer
  // itself is discarded.
  pedirJson("GET", QStringLiteral("/drive/v3/about?fields=user"), QStringLiteral("O acesso"));
}

// --- Folders

TListaNuvem TZEVCloudGoogleDrive::buscar(const QString& consulta) {
  TListaNuvem lista;
  QString pagina;
  // lidas counts the pages already fetched. Each page after the first passes exigirOutraPagina
  // with that count before it is requested.
  for (int lidas = 0;; ++lidas) {
    if (lidas > 0) exigirOutraPagina(lidas);
    // On the first pass pagina is empty. orderBy createdTime gives the oldest first, the order
    // localizarRaiz relies on.
    const TParametros pares{
        {QStringLiteral("q"), consulta},
        {QStringLiteral("orderBy"), QStringLiteral("createdTime")},
        {QStringLiteral("pageSize"), QString::number(TamanhoPagina)},
        {QStringLiteral("fields"), QStringLiteral("nextPageToken,files(%1)").arg(CamposItem)},
        {QStringLiteral("pageToken"), pagina}};
    const QJsonObject resposta = pedirJson(
        "GET",
        QStringLiteral("/drive/v3/files?") + QString::fromLatin1(FormularioCodificado(pares)),
        QStringLiteral("A listagem"));
    // CamposItem sits inside files(...), so each entry carries just the fields ItemGoogleDrive
    // reads.
    for (const QJsonValue arquivo : resposta.value(QLatin1String("files")).toArray())
      lista << ItemGoogleDrive(arquivo.toObject());
    pagina = resposta.value(QLatin1String("nextPageToken")).toString();
    // An absent nextPageToken ends the loop. Each earlier page has already been added to the same
    // list.
    if (pagina.isEmpty()) return lista;
  }
}

TListaNuvem TZEVCloudGoogleDrive::listarItens(const TItemNuvem& pasta) {
  // Trashed items are left out. The id is quoted through ValorConsultaDrive, and an empty pasta
  // lists the root.
  return buscar(
      QStringLiteral("%1 in parents and trashed=false").arg(ValorConsultaDrive(idDe(pasta))));
}

// Drive keeps folders of one name side by side: the oldest in the root is the client's. The query
// asks for folders only, so a file of that name never takes its place.
TItemNuvem TZEVCloudGoogleDrive::localizarRaiz(const QString& nome) {
  const TListaNuvem achadas =
      buscar(QStringLiteral("name=%1 and mimeType=%2 and 'root' in parents and trashed=false")
                 .arg(ValorConsultaDrive(nome), ValorConsultaDrive(TipoPasta)));
  TItemNuvem pasta = ItemDeNome(achadas, nome);
  // No match gives std::nullopt, as does a match that is not a folder.
  return pasta && pasta->pasta ? pasta : std::nullopt;
}

TItemRemoto TZEVCloudGoogleDrive::criarPasta(const TItemNuvem& pai, const QString& nome) {
  // Asks for the same fields as the listings, so the new folder reads like any listed item.
  // parents holds the parent's id, or "root".
  return ItemGoogleDrive(pedirJson("POST", QStringLiteral("/drive/v3/files?fields=") + CamposItem,
                                   QStringLiteral("A criação da pasta %1").arg(nome),
                                   {{QStringLiteral("name"), nome},
                                    {QStringLiteral("mimeType"), TipoPasta},
                                    {QStringLiteral("parents"), QJsonArray{idDe(pai)}}}));
}

// --- Files

// A file of the same name is updated in place, so a failed upload leaves it as it was.
QString TZEVCloudGoogleDrive::abrirSessao(const TItemNuvem& pasta, const TItemNuvem& existente,
                                          const QString& nome, qint64 total) {
  TPedidoHttp pedido;
  pedido.passageira = LimiteDeTaxaGoogleDrive;
  // The size and content type are declared when the session opens. The parts themselves then carry
  // only their byte ranges.
  pedido.cabecalhos = {"Content-Type: application/json; charset=UTF-8",
                       "X-Upload-Content-Type: application/octet-stream",
                       "X-Upload-Content-Length: " + QByteArray::number(total)};
  QJsonObject metadados{{QStringLiteral("name"), nome}};
  // An existing folder of that name is not overwritten; the POST branch creates a new file beside
  // it.
  if (existente && !existente->pasta) {
    pedido.metodo = "PATCH";
    pedido.url =
        FEnderecos.googleApi + QStringLiteral("/upload/drive/v3/files/%1").arg(existente->id);
  } else {
    pedido.metodo = "POST";
    pedido.url = FEnderecos.googleApi + QStringLiteral("/upload/drive/v3/files");
    // Only a new file names its parent. The PATCH sends no parents.
    metadados.insert(QStringLiteral("parents"), QJsonArray{idDe(pasta)});
  }
  pedido.url += QStringLiteral("?uploadType=resumable&fields=") + CamposItem;
  pedido.corpo = QJsonDocument(metadados).toJson(QJsonDocument::Compact);
  const TRespostaHttp resposta = chamar(pedido);
  if (!resposta.sucesso()) falhar(QStringLiteral("O envio de %1").arg(nome), resposta);
  // Location holds the session address that every part is sent to. Without it no part can be sent,
  // so this is treated as a failure.
  QString sessao = QString::fromUtf8(resposta.cabecalho("location"));
  if (sessao.isEmpty())
    throw ENuvem(QStringLiteral("O Google Drive não abriu o envio de %1.").arg(nome));
  return sessao;
}

TItemRemoto TZEVCloudGoogleDrive::enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente,
                                             IOrigemEnvio& origem, const QString& nome) {
  // The source is read through TArquivoEnvio with the SHA-256 and MD5 types of hashesDoEnvio.
  TArquivoEnvio arquivo(origem, hashesDoEnvio());
  const qint64 total = arquivo.tamanho();
  const TAvisoTransferencia trabalho(acompanhamento(), TSentido::Envio, total);
  const QString sessao = abrirSessao(pasta, existente, nome, total);
  QJsonObject final;
  TAvancoEnvio avanco(nome);
  qint64 deslocamento = 0;
  // Each round sends from the last confirmed offset. A 308 that confirms fewer bytes than were
  // sent makes the next round resend from there. The loop ends only when a part's answer fills
  // final.
  do {
    deslocamento =
        avanco.registrar(enviarParte(sessao, arquivo, deslocamento, total, trabalho, final));
  } while (final.isEmpty());
  // A change while the last part went is caught only now: the user hears of it all the same.
  arquivo.conferirInalterado();
  bool comTamanho = false;
  // The size comes as a decimal string. When it is absent, -1 goes to conferirEnvio instead of a
  // size.
  const qint64 tamanho = final.value(QLatin1String("size")).toString().toLongLong(&comTamanho);
  TItemRemoto item = ItemGoogleDrive(final);
  conferirEnvio(item, nome, comTamanho ? tamanho : -1, arquivo, existente.has_value());
  return item;
}

// The offset the service confirms after this part (308 with its Range), or the file's metadata
// in `final` once the last part is in. The last part goes only if the file did not change. The
// session's address carries the token only where it lies under the API address.
qint64 TZEVCloudGoogleDrive::enviarParte(const QString& sessao, TArquivoEnvio& arquivo,
                                         qint64 deslocamento, qint64 total,
                                         const TAvisoTransferencia& trabalho, QJsonObject& final) {
  TPedidoHttp pedido;
  pedido.metodo = "PUT";
  pedido.url = sessao;
  pedido.passageira = LimiteDeTaxaGoogleDrive;
  pedido.origem = arquivo.dados();
  pedido.inicio = deslocamento;
  // For example, a total of 20 MiB gives parts of 8, 8 and 4 MiB, while an empty file gives a
  // single part of 0 bytes.
  pedido.tamanho = std::min(TamanhoParte, total - deslocamento);
  if (deslocamento + pedido.tamanho == total) arquivo.conferirInalterado();
  pedido.cabecalhos = {pedido.tamanho == 0 ? "Content-Range: bytes */" + QByteArray::number(total)
                                           : QStringLiteral("Content-Range: bytes %1-%2/%3")
                                                 .arg(deslocamento)
                                                 .arg(deslocamento + pedido.tamanho - 1)
                                                 .arg(total)
                                                 .toLatin1()};
  // Progress is the part's start plus the bytes of this part sent so far. The API address goes
  // along as the place where the session may carry the token.
  const TRespostaHttp resposta =
      chamarSessao(pedido, FEnderecos.googleApi,
                   [&](qint64 enviados, qint64) { trabalho.avancar(deslocamento + enviados); });
  if (resposta.status == 308) {
    // A 308 whose Range gives -1 does not move on here. It falls through to the checks below.
    const qint64 proximo = ProximoDeslocamentoGoogleDrive(resposta, total);
    if (proximo >= 0) return proximo;
  }
  if (!resposta.sucesso()) falhar(QStringLiteral("O envio"), resposta);
  // Reaching this line means the service holds the whole file. Returning total brings the caller's
  // offset to the end.
  final = ObjetoJson(resposta);
  return total;
}

void TZEVCloudGoogleDrive::baixarItem(const TItemRemoto& item, const QString& caminho) {
  TPedidoHttp pedido;
  pedido.url = FEnderecos.googleApi + QStringLiteral("/drive/v3/files/%1?alt=media").arg(item.id);
  pedido.passageira = LimiteDeTaxaGoogleDrive;
  // The expected size comes from the listed item, not from the download's answer.
  baixarPara(pedido, caminho, item, true, [&](const TRespostaHttp&) { return item.tamanho; });
}

void TZEVCloudGoogleDrive::excluirItem(const TItemRemoto& item) {
  // Deletes by id, and the message names the item for the user.
  const TRespostaHttp resposta = pedir("DELETE", QStringLiteral("/drive/v3/files/") + item.id);
  if (!resposta.sucesso()) falhar(QStringLiteral("A exclusão de %1").arg(item.nome), resposta);
}

// Anyone with the link may read the file; the link downloads it at once.
QString TZEVCloudGoogleDrive::linkDoItem(const TItemRemoto& item) {
  const QString operacao = QStringLiteral("O link de %1").arg(item.nome);
  // The permission is added on every call. The link is then read in a second request.
  pedirJson("POST", QStringLiteral("/drive/v3/files/%1/permissions").arg(item.id), operacao,
            {{QStringLiteral("type"), QStringLiteral("anyone")},
             {QStringLiteral("role"), QStringLiteral("reader")}});
  QString link =
      pedirJson("GET", QStringLiteral("/drive/v3/files/%1?fields=webContentLink").arg(item.id),
                operacao)
          .value(QLatin1String("webContentLink"))
          .toString();
  if (link.isEmpty())
    throw ENuvem(QStringLiteral("%1: o Google Drive não deu o link.").arg(operacao));
  return link;
}

void TZEVCloudGoogleDrive::falharResposta(const QString& operacao,
                                          const TRespostaHttp& resposta) const {
  // Lets the base report failures in the same form as this class's own calls.
  falhar(operacao, resposta);
}
