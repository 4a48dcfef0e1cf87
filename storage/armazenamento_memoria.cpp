/*
 * Keeps a remote storage in memory: a map from absolute file path to bytes, a set of folder paths
 * and the current folder, all behind one mutex. Operations on a file name build its path from the
 * current folder, consult the cancel, require a connection and then act on the map. Uploads and
 * downloads go through mover(), which splits them into 64 KiB blocks, reports progress and,
 * halfway through, consults the stop and drop switches that tests set. When generations are
 * enabled, replaced files rotate into numbered older copies.
 */
#include "storage/armazenamento_memoria.h"

#include <QFile>
#include <QSaveFile>
#include <QUrl>

#include "storage/nome_remoto.h"

namespace {

const QString Host = QStringLiteral("memoria.local");

// How long a stopped transfer sleeps between looks at its cancel.
constexpr int EsperaParadaMs = 1000;

// Collapses repeated and trailing slashes and adds a leading one: "a//b/" gives "/a/b", and an
// empty text gives "/".
QString normalizar(const QString& pasta) {
  return u'/' + pasta.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// Parent folder of an absolute path: "/a/b" gives "/a", while "/a" and a path with no slash give
// "/".
QString pai(const QString& caminho) {
  const qsizetype barra = caminho.lastIndexOf(u'/');
  return barra <= 0 ? QStringLiteral("/") : caminho.left(barra);
}

}  // namespace

// The root folder exists from the start, and the null observer is used until one is set.
TArmazenamentoMemoria::TArmazenamentoMemoria()
    : FPastas{QStringLiteral("/")},
      FPasta(QStringLiteral("/")),
      FAcompanhamento(&AcompanhamentoNulo()) {}

TCapacidades TArmazenamentoMemoria::capacidades() const {
  return {.nome = QStringLiteral("FTP"), .host = Host, .avisaEnvio = true};
}

bool TArmazenamentoMemoria::conectado() const {
  const std::lock_guard trava(FTrava);
  return FConectado;
}

void TArmazenamentoMemoria::desconectar() noexcept {
  const std::lock_guard trava(FTrava);
  FConectado = false;
}

void TArmazenamentoMemoria::conectar() {
  const std::lock_guard trava(FTrava);
  FConectado = true;
}

void TArmazenamentoMemoria::setAcompanhamento(IAcompanhamento* acompanhamento) {
  // nullptr falls back to the null observer, so FAcompanhamento is never null.
  FAcompanhamento = acompanhamento ? acompanhamento : &AcompanhamentoNulo();
}

void TArmazenamentoMemoria::exigirConexao() {
  // The observer's cancel is consulted before the lock is taken and before the connection is
  // checked.
  FAcompanhamento->cancelamento().verificar();
  const std::lock_guard trava(FTrava);
  if (!FConectado)
    throw EArmazenamento(QStringLiteral("Não há conexão com o armazenamento."), TTipoFalha::Rede);
}

QString TArmazenamentoMemoria::caminhoDe(const QString& nome) const {
  ValidarNomeRemoto(nome);
  const std::lock_guard trava(FTrava);
  // The root is handled apart so that a file in it is "/name", not "//name".
  return FPasta == QLatin1String("/") ? u'/' + nome : FPasta + u'/' + nome;
}

void TArmazenamentoMemoria::abrirPasta(const QString& pasta) {
  exigirConexao();
  const QString destino = normalizar(pasta);
  const std::lock_guard trava(FTrava);
  QString caminho;
  // Each prefix of the path becomes a folder in turn. A prefix that is a file raises, leaving any
  // folders added before it in place and the current folder unchanged.
  for (const QString& parte : destino.split(u'/', Qt::SkipEmptyParts)) {
    caminho += u'/' + parte;
    if (FArquivos.contains(caminho))
      throw EArmazenamento(QStringLiteral("\"%1\" não é uma pasta.").arg(parte));
    FPastas.insert(caminho);
  }
  FPasta = destino;
}

QList<TItemRemoto> TArmazenamentoMemoria::listar() {
  exigirConexao();
  const std::lock_guard trava(FTrava);
  QList<TItemRemoto> itens;
  const auto dentro = [this](const QString& caminho) {
    // Only direct children count: pai() must equal the current folder, and the folder itself is
    // excluded since pai("/") is "/".
    return caminho != FPasta && pai(caminho) == FPasta;
  };
  for (const QString& pasta : FPastas)
    if (dentro(pasta)) itens.append({pasta.section(u'/', -1), true, 0, {}, pasta});
  for (auto arquivo = FArquivos.cbegin(); arquivo != FArquivos.cend(); ++arquivo)
    if (dentro(arquivo.key()))
      itens.append({arquivo.key().section(u'/', -1), false, arquivo.value().size(),
                    QDateTime::currentDateTimeUtc(), arquivo.key()});
  return itens;
}

qint64 TArmazenamentoMemoria::tamanho(const QString& nome) {
  const QString caminho = caminhoDe(nome);
  exigirConexao();
  const std::lock_guard trava(FTrava);
  const auto arquivo = FArquivos.constFind(caminho);
  return arquivo == FArquivos.cend() ? -1 : arquivo.value().size();
}

TArmazenamentoMemoria::TMeio TArmazenamentoMemoria::meioDaTransferencia() {
  const std::lock_guard trava(FTrava);
  // A requested drop happens only once: the flag clears and the connection goes down. A drop takes
  // precedence over a stop.
  if (FDerrubar) {
    FDerrubar = false;
    FConectado = false;
    return TMeio::Caiu;
  }
  return FParada ? TMeio::Parado : TMeio::Segue;
}

void TArmazenamentoMemoria::mover(TSentido sentido, qint64 total,
                                  const std::function<void(qint64, qint64)>& bloco) {
  const TCancelamento& cancelamento = FAcompanhamento->cancelamento();
  const TAvisoTransferencia aviso(*FAcompanhamento, sentido, total);
  bool meioPassado = false;
  for (qint64 feito = 0; feito < total;) {
    cancelamento.verificar();
    // The halfway point is checked once, before the first block that starts at or past total/2.
    // For 200000 bytes that is before the third block, at 131072; a transfer of 0 bytes runs no
    // block and never reaches it.
    if (!meioPassado && feito >= total / 2) {
      meioPassado = true;
      switch (meioDaTransferencia()) {
        case TMeio::Caiu:
          throw EArmazenamento(QStringLiteral("A conexão caiu durante a transferência."),
                               TTipoFalha::Rede);
        case TMeio::Parado:
          // A stopped transfer sleeps in one-second steps while dormir returns true, then raises
          // ECancelado.
          while (cancelamento.dormir(EsperaParadaMs)) {
          }
          throw ECancelado();
        case TMeio::Segue:
          break;
      }
    }
    // The last block is the remainder: 200000 bytes go as 65536, 65536, 65536 and 3392.
    const qint64 tamanho = std::min(Bloco, total - feito);
    bloco(feito, tamanho);
    feito += tamanho;
    // `aviso` ends the transfer on the observer whether the loop completes or throws.
    aviso.avancar(feito);
  }
}

void TArmazenamentoMemoria::enviar(IOrigemEnvio& origem, const QString& nome) {
  const QString caminho = caminhoDe(nome);
  exigirConexao();
  const std::unique_ptr<QIODevice> dados = origem.dados();
  if (!dados->open(QIODevice::ReadOnly))
    throw EArmazenamento(
        QStringLiteral("Não foi possível abrir %1: %2").arg(origem.arquivo(), dados->errorString()),
        TTipoFalha::Local);
  QByteArray recebido;
  // Bytes are gathered into a local array and stored only after the whole transfer, so a cancel or
  // drop leaves any earlier file of that name untouched.
  mover(TSentido::Envio, origem.tamanho(),
        [&](qint64, qint64 tamanho) { recebido += dados->read(tamanho); });
  const std::lock_guard trava(FTrava);
  // Older copies rotate under the same lock as the insertion, so no reader sees the file missing
  // between the two steps.
  guardarGeracoes(caminho);
  FArquivos.insert(caminho, recebido);
}

void TArmazenamentoMemoria::setGeracoes(int geracoes) {
  const std::lock_guard trava(FTrava);
  FGeracoes = geracoes;
}

void TArmazenamentoMemoria::guardarGeracoes(const QString& caminho) {
  // Nothing rotates when generations are off or when no file is being replaced. With 2 generations
  // on "/a/x.fbk", x.anterior-2.fbk is dropped, -1 becomes -2, and the current file becomes -1;
  // counting down keeps each move from overwriting a copy not yet moved.
  if (FGeracoes <= 0 || !FArquivos.contains(caminho)) return;
  FArquivos.remove(GeracaoAnterior(caminho, FGeracoes));
  for (int numero = FGeracoes - 1; numero >= 1; --numero)
    if (FArquivos.contains(GeracaoAnterior(caminho, numero)))
      FArquivos.insert(GeracaoAnterior(caminho, numero + 1),
                       FArquivos.take(GeracaoAnterior(caminho, numero)));
  FArquivos.insert(GeracaoAnterior(caminho, 1), FArquivos.take(caminho));
}

void TArmazenamentoMemoria::baixar(const QString& nome, const QString& local) {
  const QString caminho = caminhoDe(nome);
  exigirConexao();
  // A null array means no file; colocar stores an empty file as a non-null empty array, so it
  // reads as present.
  const QByteArray conteudo = arquivo(caminho);
  if (conteudo.isNull())
    throw EArmazenamento(QStringLiteral("Arquivo %1 não encontrado.").arg(nome),
                         TTipoFalha::NaoEncontrado);
  // QSaveFile writes elsewhere and replaces `local` only on commit, so an exception from mover
  // leaves any existing local file as it was.
  QSaveFile destino(local);
  if (!destino.open(QIODevice::WriteOnly))
    throw EArmazenamento(
        QStringLiteral("Não foi possível gravar %1: %2").arg(local, destino.errorString()),
        TTipoFalha::Local);
  mover(TSentido::Recebimento, conteudo.size(), [&](qint64 inicio, qint64 tamanho) {
    destino.write(conteudo.constData() + inicio, tamanho);
  });
  if (!destino.commit())
    throw EArmazenamento(
        QStringLiteral("Não foi possível gravar %1: %2").arg(local, destino.errorString()),
        TTipoFalha::Local);
}

void TArmazenamentoMemoria::excluir(const QString& nome) {
  const QString caminho = caminhoDe(nome);
  exigirConexao();
  const std::lock_guard trava(FTrava);
  if (!FArquivos.remove(caminho))
    throw EArmazenamento(QStringLiteral("Arquivo %1 não encontrado.").arg(nome),
                         TTipoFalha::NaoEncontrado);
}

QString TArmazenamentoMemoria::linkCompartilhado(const QString& nome) {
  const QString caminho = caminhoDe(nome);
  exigirConexao();
  if (arquivo(caminho).isNull())
    throw EArmazenamento(QStringLiteral("Arquivo %1 não encontrado.").arg(nome),
                         TTipoFalha::NaoEncontrado);
  const QString codificado = QString::fromLatin1(QUrl::toPercentEncoding(caminho, "/"));
  return QStringLiteral("http://%1%2").arg(Host, codificado);
}

void TArmazenamentoMemoria::colocar(const QString& caminho, const QByteArray& conteudo) {
  const QString normal = normalizar(caminho);
  const std::lock_guard trava(FTrava);
  // Every ancestor folder is registered so that listar and abrirPasta see the whole chain; the
  // root is already there.
  for (QString pasta = pai(normal); pasta != QLatin1String("/"); pasta = pai(pasta))
    FPastas.insert(pasta);
  FArquivos.insert(normal, conteudo.isNull() ? QByteArray("") : conteudo);
}

QByteArray TArmazenamentoMemoria::arquivo(const QString& caminho) const {
  const std::lock_guard trava(FTrava);
  // Paths are normalised, so "a/b" and "/a//b" name the same file.
  return FArquivos.value(normalizar(caminho));
}

bool TArmazenamentoMemoria::existePasta(const QString& caminho) const {
  const std::lock_guard trava(FTrava);
  return FPastas.contains(normalizar(caminho));
}

// meioDaTransferencia reads this flag, and the one set by derrubarNaProxima, at the next
// transfer's halfway point.
void TArmazenamentoMemoria::setParada(bool parada) {
  const std::lock_guard trava(FTrava);
  FParada = parada;
}

void TArmazenamentoMemoria::derrubarNaProxima() {
  const std::lock_guard trava(FTrava);
  FDerrubar = true;
}
