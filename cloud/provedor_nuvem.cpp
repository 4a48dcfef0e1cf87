/*
 * Holds the shared machinery of the cloud drives and the checks on what their services send back.
 * Free functions vet returned addresses, parse JSON and tokens, and turn error bodies into
 * messages. TZEVCloudBase keeps the tokens, the opened folder and a cached listing of it keyed by
 * name, and drives the subclass's listarItens, criarPasta, enviarPara, baixarItem and excluirItem.
 * A connection starts with conectarComTokens or conectarComCodigo, and requests that carry the
 * token then go through chamar. abrirPasta must come before the file operations, which look names
 * up in the cached listing and keep it current after uploads and deletions.
 */
#include "cloud/provedor_nuvem.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>
#include <algorithm>

namespace {

// Tokens are visible ASCII and blanks (OAuth 2.0's VSCHAR): a line break in one would split the
// token file's line.
bool tokenValido(const QString& token) {
  // "abc\ndef" fails on the newline (0x0A). An empty token passes, since all_of over nothing is
  // true, so an absent refresh token is no error.
  return std::all_of(token.begin(), token.end(),
                     [](QChar c) { return c.unicode() >= 0x20 && c.unicode() <= 0x7E; });
}

// The port the address means, its scheme's default when it names none.
int portaDe(const QUrl& url) {
  return url.port(url.scheme() == QLatin1String("https") ? 443 : 80);
}

// An address for a message: what a query may carry (a session's key) left out.
QString semConsulta(const QString& endereco) {
  // Only the scheme, host, port and path remain for the message.
  return QUrl(endereco).toDisplayString(QUrl::RemoveQuery | QUrl::RemoveUserInfo |
                                        QUrl::RemoveFragment);
}

}  // namespace

TEnderecoDevolvido EnderecoDevolvido(const QString& endereco, const QString& api) {
  const QUrl url(endereco, QUrl::StrictMode);
  const QUrl base(api, QUrl::StrictMode);
  const QString esquema = url.scheme().toLower();
  const bool planoPermitido = base.scheme().toLower() == QLatin1String("http");
  // StrictMode makes malformed addresses invalid. https is always allowed and plain http only when
  // the API address is http; anything else, or no host, is Recusado.
  if (!url.isValid() || url.host().isEmpty() ||
      !(esquema == QLatin1String("https") || (esquema == QLatin1String("http") && planoPermitido)))
    return TEnderecoDevolvido::Recusado;
  // libcurl resolves "." and ".." before sending, so the prefix is compared on the path it sends.
  const QString caminho = url.adjusted(QUrl::NormalizePathSegments).path();
  QString prefixo = base.path();
  // The slash is forced on both sides, so a base path /v1.0 matches /v1.0 and /v1.0/me but not
  // /v1.0x, and an empty base path matches every path.
  if (!prefixo.endsWith(u'/')) prefixo += u'/';
  // DaApi needs the same scheme, no user info, the same host ignoring case, the same effective
  // port and a path under the API's; a secure address failing any of these is Externo.
  const bool daApi = esquema == base.scheme().toLower() && url.userInfo().isEmpty() &&
                     url.host().compare(base.host(), Qt::CaseInsensitive) == 0 &&
                     portaDe(url) == portaDe(base) && (caminho + u'/').startsWith(prefixo);
  return daApi ? TEnderecoDevolvido::DaApi : TEnderecoDevolvido::Externo;
}

QString ExigirEnderecoAceito(const QString& endereco, const QString& api, const QString& oque) {
  // Only Recusado raises; an Externo address passes, as session and download addresses on other
  // hosts need.
  if (EnderecoDevolvido(endereco, api) == TEnderecoDevolvido::Recusado)
    throw ENuvem(QStringLiteral("O serviço do Cloud indicou para %1 um endereço sem conexão segura "
                                "(%2); a operação foi interrompida.")
                     .arg(oque, semConsulta(endereco)));
  return endereco;
}

QString ExigirEnderecoDaApi(const QString& endereco, const QString& api) {
  // This check is stricter: an Externo page is refused too, because listing pages are fetched with
  // the token.
  if (EnderecoDevolvido(endereco, api) != TEnderecoDevolvido::DaApi)
    throw ENuvem(QStringLiteral("O serviço do Cloud indicou a próxima página da listagem fora do "
                                "seu endereço (%1); a listagem foi interrompida.")
                     .arg(semConsulta(endereco)));
  return endereco;
}

TItemNuvem ItemDeNome(const TListaNuvem& lista, const QString& nome) {
  // The first item of that name, folder or file; nullopt when there is none.
  for (const TItemRemoto& item : lista)
    if (item.nome == nome) return item;
  return std::nullopt;
}

QJsonObject ObjetoJson(const TRespostaHttp& resposta) {
  QJsonParseError erro{};
  const QJsonDocument documento = QJsonDocument::fromJson(resposta.corpo, &erro);
  // An empty body or a JSON array fails too, so callers can read fields without further checks.
  if (erro.error != QJsonParseError::NoError || !documento.isObject())
    throw ENuvem(
        QStringLiteral("Resposta inválida do serviço do Cloud (HTTP %1).").arg(resposta.status));
  return documento.object();
}

TTokens TokensDaResposta(const TRespostaHttp& resposta, TTokens atuais, const QDateTime& agora) {
  const QJsonObject corpo = ObjetoJson(resposta);
  atuais.acesso = corpo.value(QLatin1String("access_token")).toString();
  // The access token must be present and printable.
  if (atuais.acesso.isEmpty())
    throw ENuvem(QStringLiteral("O serviço do Cloud não devolveu o token de acesso."));
  const QString renovacao = corpo.value(QLatin1String("refresh_token")).toString();
  if (!tokenValido(atuais.acesso) || !tokenValido(renovacao))
    throw ENuvem(QStringLiteral("O serviço do Cloud devolveu um token inválido."));
  // A refresh answer without refresh_token keeps the old refresh token.
  if (!renovacao.isEmpty()) atuais.renovacao = renovacao;
  const int segundos = corpo.value(QLatin1String("expires_in")).toInt();
  // expires_in 3600 at 10:00 gives 11:00; a missing or non-positive value leaves expira an invalid
  // QDateTime.
  atuais.expira = segundos > 0 ? agora.addSecs(segundos) : QDateTime();
  return atuais;
}

QString InicioDoCorpo(const TRespostaHttp& resposta) {
  // At most 200 bytes, so a long HTML error page does not flood the message; a cut inside a UTF-8
  // sequence decodes as a replacement character.
  constexpr qsizetype TextoMaximo = 200;
  return QString::fromUtf8(resposta.corpo.left(TextoMaximo)).trimmed();
}

QJsonObject ObjetoErro(const TRespostaHttp& resposta) {
  // A body that is not JSON yields an empty object here rather than raising.
  return QJsonDocument::fromJson(resposta.corpo).object().value(QLatin1String("error")).toObject();
}

QString MotivoErro(const TRespostaHttp& resposta) {
  const QString motivo = ObjetoErro(resposta).value(QLatin1String("message")).toString();
  // The service's error.message when the body has one, else the start of the raw body.
  return motivo.isEmpty() ? InicioDoCorpo(resposta) : motivo;
}

TTipoFalha TipoFalhaHttp(const TRespostaHttp& resposta) {
  // A 404 is kept apart so callers can treat a missing item differently; otherwise passageira
  // decides between a transient network failure and a refusal.
  if (resposta.status == 404) return TTipoFalha::NaoEncontrado;
  return resposta.passageira() ? TTipoFalha::Rede : TTipoFalha::Recusa;
}

TZEVCloudBase::TZEVCloudBase(QString arquivoTokens, const QString& certificadoCA)
    : FHttp(certificadoCA), FArmazem(std::move(arquivoTokens)) {}

int TZEVCloudBase::GetPortaCallback() const {
  return FPortaCallback != 0 ? FPortaCallback : portaPadrao();
}

// Forgets the folder cache and the listing; the tokens stay, so a later connection can reuse them.
void TZEVCloudBase::desconectar() noexcept {
  FConectado = false;
  FPastas.clear();
  FCaminhoPasta.clear();
  FPasta.reset();
  FListagem.reset();
  FListagemAtualizada = false;
}

void TZEVCloudBase::setAcompanhamento(IAcompanhamento* acompanhamento) {
  // A null acompanhamento is replaced by the null one so the rest of the code never checks for it,
  // and the HTTP layer watches that object's cancellation.
  FAcompanhamento = acompanhamento ? acompanhamento : &AcompanhamentoNulo();
  FHttp.setCancelamento(&FAcompanhamento->cancelamento());
}

TCapacidades TZEVCloudBase::capacidades() const {
  return {.nome = QStringLiteral("Cloud"),
          .linksProprios = true,
          .listaPastas = false,
          .hashSempre = true,
          .guardaVersoes = true};
}

// --- Connecting

bool TZEVCloudBase::conectarComTokens() {
  // The keys are checked before desconectar runs, so a missing key leaves the current connection
  // as it was.
  if (FAppKey.isEmpty() || FAppSecret.isEmpty())
    throw EUserWarning(
        QStringLiteral("Missing application client id or key\n"
                       "Informe o App key e o App Secret do Cloud na configuração."));
  desconectar();
  FTokens = FArmazem.ler();
  if (FTokens.vazio()) return false;
  // Only a token refusal sends the user to the browser; any other failure, such as no network,
  // propagates, and the stored file is not rewritten either way.
  try {
    testarAcesso();
  } catch (const ETokenRecusado&) {
    FTokens = {};  // the browser decides from here
    return false;
  }
  FConectado = true;
  return true;
}

TPedidoConsentimento TZEVCloudBase::consentimento() const {
  TPedidoConsentimento pedido = paginaConsentimento();
  pedido.clientId = FAppKey;
  return pedido;
}

void TZEVCloudBase::conectarComCodigo(const TCodigoAutorizacao& codigo) {
  desconectar();
  // The redirect_uri repeats the consent request's, as the code exchange requires, and
  // code_verifier is the PKCE proof for the code.
  pedirTokens({{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
               {QStringLiteral("code"), codigo.codigo},
               {QStringLiteral("code_verifier"), codigo.verificador},
               {QStringLiteral("redirect_uri"), paginaConsentimento().retorno}});
  testarAcesso();
  // FConectado is set only after a real request proves the new tokens.
  FConectado = true;
}

void TZEVCloudBase::exigirConexao() const {
  if (!FConectado) throw ENuvem(QStringLiteral("O Cloud não está conectado."));
}

void TZEVCloudBase::renovar() {
  // Without a refresh token nothing can renew the access, so the browser is needed again.
  if (FTokens.renovacao.isEmpty())
    throw ETokenRecusado(QStringLiteral("O acesso ao Cloud expirou."));
  pedirTokens({{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
               {QStringLiteral("refresh_token"), FTokens.renovacao}});
}

// The token endpoint, for a code or a refresh; the new tokens are stored at once. A refusal
// (400 or 401, such as a revoked refresh token) raises ETokenRecusado.
void TZEVCloudBase::pedirTokens(TParametros parametros) {
  parametros << qMakePair(QStringLiteral("client_id"), FAppKey)
             << qMakePair(QStringLiteral("client_secret"), FAppSecret);
  TPedidoHttp pedido;
  pedido.metodo = "POST";
  pedido.url = enderecoToken();
  pedido.cabecalhos = {"Content-Type: application/x-www-form-urlencoded"};
  pedido.corpo = FormularioCodificado(parametros);
  const TRespostaHttp resposta = FHttp.executar(pedido);
  // Other failures, a 500 for instance, reach TokensDaResposta, where a body without an access
  // token raises ENuvem.
  if (resposta.status == 400 || resposta.status == 401) {
    const QString erro =
        QJsonDocument::fromJson(resposta.corpo).object().value(QLatin1String("error")).toString();
    throw ETokenRecusado(QStringLiteral("O serviço recusou a autorização do Cloud (%1).")
                             .arg(erro.isEmpty() ? QString::number(resposta.status) : erro));
  }
  FTokens = TokensDaResposta(resposta, FTokens);
  // Written at once, so a refresh survives even if the program stops before the next request.
  FArmazem.gravar(FTokens);
}

TRespostaHttp TZEVCloudBase::chamar(const TPedidoHttp& pedido, const TProgressoHttp& progresso) {
  // An expired token is refreshed before anything is sent.
  if (FTokens.expirado()) renovar();
  // First pass: renovado is false, so a 401 refreshes and the loop resends. Second pass: renovado
  // is true, so another 401 raises ETokenRecusado.
  for (bool renovado = false;; renovado = true) {
    // The header goes on a copy, so the caller's request is resent without a stale token line.
    TPedidoHttp comToken = pedido;
    comToken.cabecalhos << "Authorization: Bearer " + FTokens.acesso.toUtf8();
    TRespostaHttp resposta = FHttp.executar(comToken, progresso);
    if (resposta.status != 401) return resposta;
    if (renovado) throw ETokenRecusado(QStringLiteral("O Cloud recusou o acesso."));
    renovar();
  }
}

void TZEVCloudBase::exigirOutraPagina(int lidas) {
  // lidas counts the pages already read; once it reaches PaginasMaximas the next page is refused.
  if (lidas >= PaginasMaximas)
    throw ENuvem(QStringLiteral("A listagem do Cloud passou de %1 páginas e foi interrompida.")
                     .arg(PaginasMaximas));
}

TRespostaHttp TZEVCloudBase::chamarSessao(const TPedidoHttp& pedido, const QString& api,
                                          const TProgressoHttp& progresso) {
  // A refused address raises. An address under the API gets the token and any other host does not,
  // so the token only goes to the API.
  if (EnderecoDevolvido(ExigirEnderecoAceito(pedido.url, api, QStringLiteral("o envio")), api) ==
      TEnderecoDevolvido::DaApi)
    return chamar(pedido, progresso);
  return chamarSemToken(pedido, progresso);
}

// --- Folders

// The first segment is looked up from the root, the others below it; what is missing is made.
// Folders this session already found cost nothing, and below a folder just made there is nothing
// to look for.
void TZEVCloudBase::abrirPasta(const QString& pasta) {
  exigirConexao();
  QString caminho;
  TItemNuvem pai;
  bool criada = false;
  // SkipEmptyParts makes "a//b/" the same as "a/b"; an empty path leaves pai empty, meaning the
  // root.
  for (const QString& parte : pasta.split(u'/', Qt::SkipEmptyParts)) {
    caminho += u'/' + parte;
    // For "a/b/c" the keys tried are "/a", "/a/b" and "/a/b/c", each cached in FPastas for the
    // rest of the session.
    if (const auto achada = FPastas.constFind(caminho); achada != FPastas.cend()) {
      pai = *achada;
      continue;
    }
    TItemNuvem item;
    // localizarRaiz returns folders only, but below the root ItemDeNome may return a file, which
    // the check below rejects.
    if (!criada) item = pai ? ItemDeNome(listarItens(pai), parte) : localizarRaiz(parte);
    if (!item) {
      item = criarPasta(pai, parte);
      criada = true;
    }
    // A name taken by a file raises instead of uploading into it.
    if (!item->pasta) throw ENuvem(QStringLiteral("\"%1\" no Cloud não é uma pasta.").arg(parte));
    FPastas.insert(caminho, *item);
    pai = item;
  }
  // Opening another folder drops the cached listing; reopening the same one keeps it.
  if (caminho != FCaminhoPasta) {
    FListagem.reset();
    FListagemAtualizada = false;
  }
  FCaminhoPasta = caminho;
  FPasta = pai;
  // A folder just created is known to be empty, so its listing starts empty and marked fresh
  // without a request.
  if (criada) {
    FListagem.emplace();
    FListagemAtualizada = true;
  }
}

TItemNuvem TZEVCloudBase::localizarRaiz(const QString& nome) {
  TItemNuvem item = ItemDeNome(listarItens(std::nullopt), nome);
  return item && item->pasta ? item : std::nullopt;
}

// --- Files of the current folder, by name

// Files only: a drive's folder can be neither downloaded nor linked.
QList<TItemRemoto> TZEVCloudBase::listar() {
  exigirConexao();
  // std::exchange reads and clears the fresh flag together: a listing this session made or updated
  // is used once, and a second listar call always asks the service again.
  if (!std::exchange(FListagemAtualizada, false)) FListagem.reset();
  QList<TItemRemoto> arquivos;
  for (const TItemRemoto& item : listagem())
    if (!item.pasta) arquivos << item;
  return arquivos;
}

const QHash<QString, TItemRemoto>& TZEVCloudBase::listagem() {
  if (!FListagem) {
    QHash<QString, TItemRemoto> itens;
    // Built only on first need; when two items share a name, the later one overwrites the earlier.
    for (const TItemRemoto& item : listarItens(FPasta)) itens.insert(item.nome, item);
    FListagem = std::move(itens);
  }
  return *FListagem;
}

TItemRemoto TZEVCloudBase::arquivoListado(const QString& nome) {
  exigirConexao();
  const auto item = listagem().constFind(nome);
  // A folder of that name counts as missing, and NaoEncontrado lets the caller tell it from other
  // failures.
  if (item == listagem().cend() || item->pasta)
    throw ENuvem(QStringLiteral("Arquivo %1 não encontrado no Cloud.").arg(nome),
                 TTipoFalha::NaoEncontrado);
  return *item;
}

qint64 TZEVCloudBase::tamanho(const QString& nome) {
  exigirConexao();
  const auto item = listagem().constFind(nome);
  // -1 for an absent name or a folder.
  return item != listagem().cend() && !item->pasta ? item->tamanho : -1;
}

std::optional<bool> TZEVCloudBase::mesmoConteudo(const QString& local, const QString& nome) {
  exigirConexao();
  const auto item = listagem().constFind(nome);
  if (item == listagem().cend() || item->pasta) return std::nullopt;
  const std::optional<THashRemoto> hash = LerHash(item->hash);
  if (!hash) return std::nullopt;
  // The local file is hashed with the kind the service reported, so both sides are compared in the
  // same form; nullopt means the remote item gives nothing to compare.
  return HashDoArquivo(hash->tipo, local, acompanhamento().cancelamento()) == hash->valor;
}

void TZEVCloudBase::enviar(IOrigemEnvio& origem, const QString& nome) {
  exigirConexao();
  const auto existente = listagem().constFind(nome);
  const TItemNuvem sobre =
      existente != listagem().cend() ? TItemNuvem(*existente) : TItemNuvem(std::nullopt);
  if (sobre && sobre->pasta)
    throw ENuvem(QStringLiteral("Já existe uma pasta %1 no Cloud.").arg(nome));
  TItemRemoto enviado;
  try {
    enviado = enviarPara(FPasta, sobre, origem, nome);
  } catch (const EConferencia&) {
    // The file of that name is gone, or may be: the folder is listed again when next needed.
    FListagem.reset();
    FListagemAtualizada = false;
    throw;
  }
  // listagem() above has built FListagem. The uploaded item replaces any entry of that name, and
  // the flag lets the next listar use it without a request.
  FListagem->insert(nome, enviado);
  FListagemAtualizada = true;
}

void TZEVCloudBase::baixar(const QString& nome, const QString& local) {
  // A missing name raises NaoEncontrado before any transfer starts.
  baixarItem(arquivoListado(nome), local);
}

void TZEVCloudBase::excluir(const QString& nome) {
  excluirItem(arquivoListado(nome));
  // The listing exists, since arquivoListado built it.
  FListagem->remove(nome);
}

QString TZEVCloudBase::linkCompartilhado(const QString& nome) {
  return linkDoItem(arquivoListado(nome));
}

// --- Uploads

TZEVCloudBase::TArquivoEnvio::TArquivoEnvio(IOrigemEnvio& origem, const QList<TTipoHash>& hashes)
    : FArquivo(origem.arquivo()),
      FDados(std::make_unique<TLeituraComHash>(origem.dados(), hashes)) {
  // Opening the wrapper opens the origin's data for reading and hashing.
  if (!FDados->open(QIODevice::ReadOnly))
    throw ENuvem(QStringLiteral("Não foi possível ler o arquivo %1: %2")
                     .arg(FArquivo, FDados->errorString()),
                 TTipoFalha::Local);
  const QFileInfo arquivo(FArquivo);
  FTamanhoArquivo = arquivo.size();
  // The size and time taken here are what conferirInalterado compares on each later check.
  FAlterado = arquivo.lastModified();
  FTamanho = origem.tamanho();
}

void TZEVCloudBase::TArquivoEnvio::conferirInalterado() const {
  const QFileInfo agora(FArquivo);
  // A different size or modification time raises; the same size and time pass.
  if (agora.size() != FTamanhoArquivo || agora.lastModified() != FAlterado)
    throw ENuvem(QStringLiteral("O arquivo %1 mudou durante o envio; envie-o novamente.")
                     .arg(agora.fileName()));
}

void TZEVCloudBase::conferirEnvio(const TItemRemoto& item, const QString& nome,
                                  qint64 tamanhoConfirmado, const TArquivoEnvio& arquivo,
                                  bool substituiu) {
  QString falha;
  // A size mismatch is reported before any hash check.
  if (tamanhoConfirmado != arquivo.tamanho()) {
    falha = QStringLiteral("O %1 não confirmou o arquivo %2 inteiro.").arg(nomeServico(), nome);
  } else if (const std::optional<THashRemoto> hash = LerHash(item.hash)) {
    const QString enviado = arquivo.hash(hash->tipo);
    // An empty local hash (a kind not computed, or bytes that ended early) skips the comparison,
    // leaving the size alone to decide.
    if (!enviado.isEmpty() && enviado != hash->valor)
      falha = QStringLiteral("O envio de %1 não confere: o %2 do %3 difere do arquivo enviado.")
                  .arg(nome, NomeHash(hash->tipo), nomeServico());
  }
  if (falha.isEmpty()) return;
  // Deleting a file that replaced another would take the earlier versions with it (Google Drive
  // deletes for good): the service's version history keeps the good one.
  if (substituiu)
    throw EConferencia(QStringLiteral("%1 A versão anterior do arquivo continua no histórico de "
                                      "versões do %2; não use a atual como cópia: envie-o "
                                      "novamente.")
                           .arg(falha, nomeServico()));
  try {
    // An answer without the item's id names nothing to delete; a request on an empty id would
    // be on the wrong address.
    if (item.id.isEmpty()) throw ENuvem(QStringLiteral("o serviço não informou o arquivo"));
    // Reached only when there is a mismatch and the upload created a new file, so deleting it
    // loses nothing earlier.
    excluirItem(item);
  } catch (const ECancelado&) {
    // A cancellation passes through unchanged, while any other failure to delete becomes an
    // EConferencia that gives the reason.
    throw;
  } catch (const Exception& e) {
    throw EConferencia(QStringLiteral("%1 O arquivo ficou no %2 e não pôde ser excluído (%3): "
                                      "não o use como cópia; envie-o novamente.")
                           .arg(falha, nomeServico(), e.mensagem()));
  }
  // Even after the deletion the upload ends in an exception, so the caller never takes it as done.
  throw EConferencia(QStringLiteral("%1 O arquivo foi excluído do %2; envie-o novamente.")
                         .arg(falha, nomeServico()));
}

qint64 TZEVCloudBase::TAvancoEnvio::registrar(qint64 proximo) {
  // Only an offset past the furthest one reached resets the count. PartesSemAvanco answers in a
  // row without progress raise a network failure, so the upload can be retried later.
  if (proximo > FAlcancado) {
    FAlcancado = proximo;
    FParadas = 0;
  } else if (++FParadas >= PartesSemAvanco) {
    throw ENuvem(
        QStringLiteral("O serviço do Cloud não está aceitando o envio de %1; tente novamente mais "
                       "tarde.")
            .arg(FNome),
        TTipoFalha::Rede);
  }
  return proximo;
}

// --- Progress

void TZEVCloudBase::baixarPara(TPedidoHttp pedido, const QString& caminho, const TItemRemoto& item,
                               bool comToken,
                               const std::function<qint64(const TRespostaHttp&)>& tamanho) {
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
  // short download leaves any earlier file at that path intact.
  QSaveFile destino(caminho);
  if (!destino.open(QIODevice::WriteOnly))
    throw ENuvem(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                     .arg(caminho, destino.errorString()),
                 TTipoFalha::Local);
  // Progress is reported against the listed size of the item.
  const TAvisoTransferencia trabalho(acompanhamento(), TSentido::Recebimento, item.tamanho);
  pedido.destino = &destino;
  const TProgressoHttp progresso = [&](qint64, qint64 recebidos) { trabalho.avancar(recebidos); };
  const TRespostaHttp resposta =
      comToken ? chamar(pedido, progresso) : chamarSemToken(pedido, progresso);
  const QString operacao = QStringLiteral("O download de %1").arg(item.nome);
  if (!resposta.sucesso()) falharResposta(operacao, resposta);
  // The expected size comes from the caller's function; OneDrive's returns the listed size.
  if (destino.size() != tamanho(resposta))
    throw EConferencia(QStringLiteral("%1 veio incompleto.").arg(operacao));
  // commit is the only step that replaces the target, and only after status and size have passed.
  if (!destino.commit())
    throw ENuvem(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                     .arg(caminho, destino.errorString()),
                 TTipoFalha::Local);
}
