/*
 * Dropbox backend of the cloud layer over HTTP. RPC calls send a JSON body to the API host through
 * pedirRpc and rpc. Content calls send raw bytes to the content host, with the argument in the
 * Dropbox-API-Arg header built by pedidoConteudo. Metadata objects become TItemRemoto through
 * ItemDropbox, whose id is the display path. Errors are decoded from the 409 error_summary and
 * raised as ENuvem by falhar. Uploads run as a session (start, append parts resuming at the
 * service's offset, then finish with overwrite), and listings follow cursors page by page.
 */
#include "cloud/dropbox.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QString caminhoDe(const TItemNuvem& pasta, const QString& nome) {
  // Ids are display paths, so a child path is the parent's id plus "/name". "/Backups" and "a.zip"
  // give "/Backups/a.zip"; without a folder (the root) the result is "/a.zip".
  return (pasta ? pasta->id : QString()) + u'/' + nome;
}

QJsonObject erroDe(const TRespostaHttp& resposta) {
  // A body that is not a JSON object gives an empty object, so every lookup on it yields an empty
  // value.
  return QJsonDocument::fromJson(resposta.corpo).object();
}

// A path that names nothing is a 409 whose summary says so ("path/not_found/..").
[[noreturn]] void falhar(const QString& operacao, const TRespostaHttp& resposta) {
  const QString resumo = ResumoErroDropbox(resposta);
  // Takes the second segment of the summary: "path/not_found/.." gives "not_found". Any other
  // error keeps the type TipoFalhaHttp derives from the response.
  const bool ausente =
      resposta.status == 409 && resumo.section(u'/', 1, 1) == QLatin1String("not_found");
  throw ENuvem(QStringLiteral("%1 no Dropbox falhou (HTTP %2): %3")
                   .arg(operacao)
                   .arg(resposta.status)
                   .arg(resumo),
               ausente ? TTipoFalha::NaoEncontrado : TipoFalhaHttp(resposta));
}

bool erroComeca(const TRespostaHttp& resposta, QLatin1String prefixo) {
  // Only a 409 counts, and the summary is matched by prefix, e.g. "incorrect_offset/..".
  return resposta.status == 409 && ResumoErroDropbox(resposta).startsWith(prefixo);
}

QString textoDe(const QJsonObject& objeto, const char* chave) {
  return objeto.value(QLatin1String(chave)).toString();
}

}  // namespace

TItemRemoto ItemDropbox(const QJsonObject& metadados) {
  TItemRemoto item;
  item.nome = metadados.value(QLatin1String("name")).toString();
  item.pasta = metadados.value(QLatin1String(".tag")).toString() == QLatin1String("folder");
  // A missing size, as for folders, reads as 0.
  item.tamanho = metadados.value(QLatin1String("size")).toInteger();
  item.modificacao = QDateTime::fromString(
      metadados.value(QLatin1String("server_modified")).toString(), Qt::ISODate);
  item.id = metadados.value(QLatin1String("path_display")).toString();
  item.hash =
      TextoHash(TTipoHash::Dropbox, metadados.value(QLatin1String("content_hash")).toString());
  return item;
}

// Endpoint errors are 409 with a JSON summary ("path/conflict/folder/.."); malformed requests
// answer plain text.
QString ResumoErroDropbox(const TRespostaHttp& resposta) {
  const QString resumo = erroDe(resposta).value(QLatin1String("error_summary")).toString();
  // When there is no summary, as for a plain-text answer to a malformed request, the start of the
  // body is used instead.
  return resumo.isEmpty() ? InicioDoCorpo(resposta) : resumo;
}

qint64 DeslocamentoCorretoDropbox(const TRespostaHttp& resposta, qint64 total) {
  const qint64 correto = erroDe(resposta)
                             .value(QLatin1String("error"))
                             .toObject()
                             .value(QLatin1String("correct_offset"))
                             .toInteger(-1);
  // Accepted only within 0..total, so with total 100 a correct_offset of 120, or none at all,
  // gives -1.
  return correto >= 0 && correto <= total ? correto : -1;
}

QByteArray ArgumentoDropbox(const QJsonObject& argumento) {
  const QString json = QString::fromUtf8(QJsonDocument(argumento).toJson(QJsonDocument::Compact));
  QByteArray ascii;
  ascii.reserve(json.size());
  for (const QChar caractere : json) {
    if (caractere.unicode() < 0x80)
      ascii.append(static_cast<char>(caractere.unicode()));
    else
      ascii.append(
          QStringLiteral("\\u%1").arg(caractere.unicode(), 4, 16, QLatin1Char('0')).toLatin1());
  }
  return ascii;
}

TZEVCloudDropbox::TZEVCloudDropbox(const TEnderecosNuvem& enderecos, const QString& arquivoTokens)
    : TZEVCloudBase(arquivoTokens, enderecos.certificadoCA), FEnderecos(enderecos) {}

TPedidoConsentimento TZEVCloudDropbox::paginaConsentimento() const {
  // No client_id is set here. The browser returns to the loopback port from GetPortaCallback, and
  // the extras ask for offline access and a Portuguese page.
  return {FEnderecos.dropboxAutorizacao + QStringLiteral("/oauth2/authorize"),
          {},
          QStringLiteral("http://127.0.0.1:%1").arg(GetPortaCallback()),
          {{QStringLiteral("token_access_type"), QStringLiteral("offline")},
           {QStringLiteral("locale"), QStringLiteral("pt-BR")}}};
}

QString TZEVCloudDropbox::enderecoToken() const {
  return FEnderecos.dropboxApi + QStringLiteral("/oauth2/token");
}

// --- Requests

TRespostaHttp TZEVCloudDropbox::pedirRpc(const QString& rota, const QJsonObject& argumento) {
  TPedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = FEnderecos.dropboxApi + QStringLiteral("/2/") + rota;
  pedido.cabecalhos = {"Content-Type: application/json"};
  pedido.corpo = QJsonDocument(argumento).toJson(QJsonDocument::Compact);
  return chamar(pedido);
}

QJsonObject TZEVCloudDropbox::rpc(const QString& rota, const QJsonObject& argumento,
                                  const QString& operacao) {
  const TRespostaHttp resposta = pedirRpc(rota, argumento);
  if (!resposta.sucesso()) falhar(operacao, resposta);
  return ObjetoJson(resposta);
}

TPedidoHttp TZEVCloudDropbox::pedidoConteudo(const QString& rota,
                                             const QJsonObject& argumento) const {
  TPedidoHttp pedido;
  pedido.metodo = "POST";
  // Content routes take raw bytes in the body, so the JSON argument travels in the header instead.
  pedido.url = FEnderecos.dropboxConteudo + QStringLiteral("/2/") + rota;
  pedido.cabecalhos = {"Content-Type: application/octet-stream",
                       "Dropbox-API-Arg: " + ArgumentoDropbox(argumento)};
  return pedido;
}

void TZEVCloudDropbox::testarAcesso() {
  TPedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = FEnderecos.dropboxApi + QStringLiteral("/2/users/get_current_account");
  pedido.cabecalhos = {"Content-Type: application/json"};
  // This route takes no argument, sent as the JSON literal null.
  pedido.corpo = "null";
  const TRespostaHttp resposta = chamar(pedido);
  if (!resposta.sucesso()) falhar(QStringLiteral("O acesso"), resposta);
}

// --- Folders

TListaNuvem TZEVCloudDropbox::listarItens(const TItemNuvem& pasta) {
  // Asks for up to 2000 entries per page.
  constexpr int Limite = 2000;
  const QString operacao = QStringLiteral("A listagem");
  QJsonObject pagina = rpc(
      QStringLiteral("files/list_folder"),
      {{QStringLiteral("path"), pasta ? pasta->id : QString()}, {QStringLiteral("limit"), Limite}},
      operacao);
  TListaNuvem lista;
  // lidas counts the pages read so far and goes to exigirOutraPagina before each continuation.
  for (int lidas = 1;; ++lidas) {
    for (const QJsonValue entrada : pagina.value(QLatin1String("entries")).toArray()) {
      const QJsonObject metadados = entrada.toObject();
      // Entries tagged "deleted" are left out of the list.
      if (textoDe(metadados, ".tag") != QLatin1String("deleted")) lista << ItemDropbox(metadados);
    }
    // A false or missing has_more ends the listing.
    if (!pagina.value(QLatin1String("has_more")).toBool()) return lista;
    exigirOutraPagina(lidas);
    // The continuation uses the cursor of the page just read.
    pagina = rpc(QStringLiteral("files/list_folder/continue"),
                 {{QStringLiteral("cursor"), textoDe(pagina, "cursor")}}, operacao);
  }
}

// A folder made meanwhile by someone else is taken as it is.
TItemRemoto TZEVCloudDropbox::criarPasta(const TItemNuvem& pai, const QString& nome) {
  const TRespostaHttp resposta = pedirRpc(
      QStringLiteral("files/create_folder_v2"),
      {{QStringLiteral("path"), caminhoDe(pai, nome)}, {QStringLiteral("autorename"), false}});
  if (erroComeca(resposta, QLatin1String("path/conflict/folder"))) {
    // On a folder conflict, a fresh listing is searched by name. If nothing is found there, the
    // 409 falls through to falhar below.
    if (TItemNuvem existente = ItemDeNome(listarItens(pai), nome)) return *existente;
  }
  if (!resposta.sucesso()) falhar(QStringLiteral("A criação da pasta %1").arg(nome), resposta);
  // The created folder's metadata sits under "metadata".
  return ItemDropbox(ObjetoJson(resposta).value(QLatin1String("metadata")).toObject());
}

// --- Files

// A file of the same name is overwritten when the session is committed, so a failed upload leaves
// it as it was. The whole file's content_hash comes only with the commit: a file that does not
// match is deleted after it.
TItemRemoto TZEVCloudDropbox::enviarPara(const TItemNuvem& pasta, const TItemNuvem& existente,
                                         IOrigemEnvio& origem, const QString& nome) {
  TArquivoEnvio arquivo(origem, hashesDoEnvio());
  const qint64 total = arquivo.tamanho();
  const TAvisoTransferencia trabalho(acompanhamento(), TSentido::Envio, total);
  const QString operacao = QStringLiteral("O envio de %1").arg(nome);

  TPedidoHttp inicio = pedidoConteudo(QStringLiteral("files/upload_session/start"),
                                      {{QStringLiteral("close"), false}});
  TRespostaHttp resposta = chamar(inicio);
  if (!resposta.sucesso()) falhar(operacao, resposta);
  const QString sessao = textoDe(ObjetoJson(resposta), "session_id");
  TAvancoEnvio avanco(nome);
  // The offset advances by what avanco.registrar returns for the offset enviarParte gave, which
  // can differ from offset plus part size when the service reports another offset.
  for (qint64 deslocamento = 0; deslocamento < total;)
    deslocamento = avanco.registrar(enviarParte(arquivo, sessao, deslocamento, total, trabalho));

  arquivo.conferirInalterado();
  // An offset equal to total tells finish that every byte is in.
  const QJsonObject cursor{{QStringLiteral("session_id"), sessao},
                           {QStringLiteral("offset"), total}};
  // overwrite with autorename false makes the commit replace a file of the same name rather than
  // keep both.
  const QJsonObject destino{{QStringLiteral("path"), caminhoDe(pasta, nome)},
                            {QStringLiteral("mode"), QStringLiteral("overwrite")},
                            {QStringLiteral("autorename"), false},
                            {QStringLiteral("mute"), true}};
  resposta = chamar(
      pedidoConteudo(QStringLiteral("files/upload_session/finish"),
                     {{QStringLiteral("cursor"), cursor}, {QStringLiteral("commit"), destino}}));
  if (!resposta.sucesso()) falhar(operacao, resposta);
  const QJsonObject metadados = ObjetoJson(resposta);
  TItemRemoto item = ItemDropbox(metadados);
  // A size missing from the metadata is passed as -1.
  conferirEnvio(item, nome, metadados.value(QLatin1String("size")).toInteger(-1), arquivo,
                existente.has_value());
  return item;
}

// The offset after this part. A part the service already holds (a connection that dropped after
// it arrived) answers with the offset it has, and the upload goes on from there.
qint64 TZEVCloudDropbox::enviarParte(TArquivoEnvio& arquivo, const QString& sessao,
                                     qint64 deslocamento, qint64 total,
                                     const TAvisoTransferencia& trabalho) {
  const QJsonObject cursor{{QStringLiteral("session_id"), sessao},
                           {QStringLiteral("offset"), deslocamento}};
  TPedidoHttp pedido =
      pedidoConteudo(QStringLiteral("files/upload_session/append_v2"),
                     {{QStringLiteral("cursor"), cursor}, {QStringLiteral("close"), false}});
  pedido.origem = arquivo.dados();
  pedido.inicio = deslocamento;
  // Each part is TamanhoParte bytes or the remainder: with total 25 and parts of 10, offsets go 0,
  // 10, 20 and the last part has 5 bytes.
  pedido.tamanho = std::min(TamanhoParte, total - deslocamento);
  const TRespostaHttp resposta =
      chamar(pedido, [&](qint64 enviados, qint64) { trabalho.avancar(deslocamento + enviados); });
  if (resposta.sucesso()) return deslocamento + pedido.tamanho;
  // Only an incorrect_offset whose offset lies within 0..total resumes; anything else raises.
  if (erroComeca(resposta, QLatin1String("incorrect_offset"))) {
    const qint64 correto = DeslocamentoCorretoDropbox(resposta, total);
    if (correto >= 0) return correto;
  }
  // falhar never returns, so no value follows it.
  falhar(QStringLiteral("O envio"), resposta);
}

void TZEVCloudDropbox::baixarItem(const TItemRemoto& item, const QString& caminho) {
  // The size the file has now, as the answer's metadata gives it.
  baixarPara(pedidoConteudo(QStringLiteral("files/download"), {{QStringLiteral("path"), item.id}}),
             caminho, item, true, [](const TRespostaHttp& resposta) {
               return QJsonDocument::fromJson(resposta.cabecalho("dropbox-api-result"))
                   .object()
                   .value(QLatin1String("size"))
                   .toInteger(-1);
             });
}

void TZEVCloudDropbox::excluirItem(const TItemRemoto& item) {
  // The response body is not used; rpc raises on failure.
  rpc(QStringLiteral("files/delete_v2"), {{QStringLiteral("path"), item.id}},
      QStringLiteral("A exclusão de %1").arg(item.nome));
}

// The link made now, or the one the file already has.
QString TZEVCloudDropbox::linkDoItem(const TItemRemoto& item) {
  const QString operacao = QStringLiteral("O link de %1").arg(item.nome);
  const QJsonObject caminho{{QStringLiteral("path"), item.id}};
  const TRespostaHttp resposta =
      pedirRpc(QStringLiteral("sharing/create_shared_link_with_settings"), caminho);
  if (resposta.sucesso()) return textoDe(ObjetoJson(resposta), "url");
  // Any error other than an existing link raises; an existing link is fetched below.
  if (!erroComeca(resposta, QLatin1String("shared_link_already_exists")))
    falhar(operacao, resposta);
  QJsonObject consulta = caminho;
  // Asks only for links of this exact path.
  consulta.insert(QStringLiteral("direct_only"), true);
  const QJsonArray links = rpc(QStringLiteral("sharing/list_shared_links"), consulta, operacao)
                               .value(QLatin1String("links"))
                               .toArray();
  // The first link's url is taken; an empty list or url raises ENuvem.
  QString link = links.isEmpty() ? QString() : textoDe(links.first().toObject(), "url");
  if (link.isEmpty()) throw ENuvem(QStringLiteral("%1: o Dropbox não deu o link.").arg(operacao));
  return link;
}

void TZEVCloudDropbox::falharResposta(const QString& operacao,
                                      const TRespostaHttp& resposta) const {
  // Raises through falhar, so not-found and other errors are classified exactly as in this file's
  // own calls.
  falhar(operacao, resposta);
}
