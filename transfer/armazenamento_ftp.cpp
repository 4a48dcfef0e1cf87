#include "transfer/armazenamento_ftp.h"

#include <QDir>
#include <exception>
#include <utility>

#include "transfer/link_download.h"

namespace {

// Servers say in many words that a folder is already there.
bool pastaJaExiste(const QString& mensagem) {
  const QString texto = mensagem.trimmed().toLower();
  return texto.isEmpty() || texto == QLatin1String("create directory operation failed.") ||
         texto.contains(QLatin1String("file exists")) ||
         texto.contains(QLatin1String("arquivo existe")) ||
         texto.contains(QLatin1String("directory already exists")) ||
         texto.contains(QLatin1String("empty"));
}

// A size told this long ago may no longer be the file's: a download after a question asks again.
constexpr qint64 ValidadeTamanhoMs = 5000;

// The start folder as the server will name it: "/backup/" is "/backup". Only an absolute path is
// known without asking; a relative one is empty.
QString pastaAbsoluta(const QString& pasta) {
  return pasta.startsWith(u'/') ? QDir::cleanPath(pasta) : QString();
}

// "/cidades/X/PM/QMRT" below `inicio`: the client folder is made relative to the start folder.
QString abaixoDe(const QString& inicio, const QString& relativo) {
  return inicio.endsWith(u'/') ? inicio + relativo : inicio + u'/' + relativo;
}

TItemRemoto itemDe(const TEntradaFTP& entrada) {
  return {entrada.nome, entrada.tipo == TEntradaFTP::TTipo::Pasta, entrada.tamanho,
          entrada.modificacao, entrada.nome};
}

}  // namespace

void TArmazenamentoFTP::setAcompanhamento(IAcompanhamento* acompanhamento) {
  FCliente.setAcompanhamento(acompanhamento);
}

template <typename Operacao>
auto TArmazenamentoFTP::operar(Operacao&& operacao) {
  FTamanhoSabido.reset();
  religar();
  try {
    return operacao();
  } catch (const ECancelado&) {
    FReabrir = FSessao.has_value() && !FCliente.conectado();
    throw;
  }
}

void TArmazenamentoFTP::religar() {
  if (!std::exchange(FReabrir, false) || FCliente.conectado()) return;
  FCliente.anotar(QStringLiteral("Conectando de novo ao servidor após o cancelamento."));
  FCliente.conectar(*FSessao);
  if (!FPastaServidor.isEmpty())
    FCliente.mudarPasta(FPastaServidor);
  else if (!FInicio.isEmpty())
    FCliente.mudarPasta(FInicio);
}

void TArmazenamentoFTP::desconectar() noexcept {
  FReabrir = false;
  FCliente.desconectar();
}

void TArmazenamentoFTP::conectar(const TConfiguracaoSessaoFTP& sessao, const QString& endereco) {
  FReabrir = false;
  FSessao.reset();
  FPastaServidor.clear();
  FInicio.clear();
  FCliente.conectar(sessao);
  FSessao = sessao;
  FEndereco = endereco;
  FInicio = FCliente.pastaInicial();
}

void TArmazenamentoFTP::entrar(const QString& pasta) {
  FPastaServidor.clear();
  const QString destino = pastaAbsoluta(pasta);
  if (!destino.isEmpty() && destino == FInicio) return;
  FInicio.clear();
  FCliente.mudarPasta(pasta);
  FInicio = destino;
}

TCapacidades TArmazenamentoFTP::capacidades() const {
  return {.nome = QStringLiteral("FTP"), .host = FEndereco, .avisaEnvio = true};
}

// The chain is made from the session's start folder, where the server put the login: servers
// that start elsewhere than the root keep the client folder below it, and a start folder that
// already is the client folder is used as it is. A refresh of the folder the session is already
// in costs no round trip: the session stays there until it is lost, and a new one starts with no
// folder known.
void TArmazenamentoFTP::abrirPasta(const QString& pasta) {
  operar([&] { abrirPastaNaSessao(pasta); });
}

void TArmazenamentoFTP::abrirPastaNaSessao(const QString& pasta) {
  if (FCliente.conectado() && pasta == FPasta && !FPastaServidor.isEmpty()) return;
  if (FInicio.isEmpty())
    FInicio = FCliente.pastaAtual();
  else if (!FPastaServidor.isEmpty())
    FCliente.mudarPasta(FInicio);
  FPastaServidor.clear();
  QString atual = FInicio;
  if (!atual.contains(pasta)) {
    FCliente.anotar(QStringLiteral("Criando Pasta do Cliente"));
    const QString relativo = pasta.split(u'/', Qt::SkipEmptyParts).join(u'/');
    if (entrarSeExiste(relativo)) {
      atual = abaixoDe(FInicio, relativo);
    } else {
      criarCadeia(pasta);
      atual = FCliente.pastaAtual();
    }
    FCliente.anotar(QStringLiteral("Pasta do Cliente Criada com Sucesso"));
  }
  FPasta = pasta;
  FPastaServidor = atual;
}

// A lost connection is no answer: it goes to the caller as it is.
bool TArmazenamentoFTP::entrarSeExiste(const QString& caminho) {
  try {
    FCliente.mudarPasta(caminho);
    return true;
  } catch (const EFTPErro&) {
    if (!FCliente.conectado()) throw;
    return false;
  }
}

void TArmazenamentoFTP::criarCadeia(const QString& pasta) {
  for (const QString& parte : pasta.split(u'/', Qt::SkipEmptyParts)) entrarCriandoPasta(parte);
}

void TArmazenamentoFTP::entrarCriandoPasta(const QString& pasta) {
  try {
    FCliente.criarPasta(pasta);
  } catch (const EFTPErro& e) {
    if (!pastaJaExiste(e.mensagem())) {
      // Some servers refuse MKD on an existing folder in words of their own: entering it tells.
      const std::exception_ptr recusa = std::current_exception();
      try {
        FCliente.mudarPasta(pasta);
        return;
      } catch (const EFTPErro&) {
        FCliente.desconectar();
        std::rethrow_exception(recusa);
      }
    }
  }
  FCliente.mudarPasta(pasta);
}

QList<TItemRemoto> TArmazenamentoFTP::listar() {
  const QList<TEntradaFTP> entradas = operar([&] { return FCliente.listar(); });
  QList<TItemRemoto> itens;
  itens.reserve(entradas.size());
  for (const TEntradaFTP& entrada : entradas) itens << itemDe(entrada);
  return itens;
}

qint64 TArmazenamentoFTP::tamanho(const QString& nome) {
  ValidarNomeRemoto(nome);
  const qint64 bytes = operar([&] { return FCliente.tamanho(nome); });
  FTamanhoSabido = TTamanhoSabido{nome, bytes, {}};
  FTamanhoSabido->idade.start();
  return bytes;
}

std::optional<qint64> TArmazenamentoFTP::tamanhoRecente(const QString& nome) {
  const std::optional<TTamanhoSabido> sabido = std::exchange(FTamanhoSabido, std::nullopt);
  if (!sabido || sabido->nome != nome || sabido->idade.hasExpired(ValidadeTamanhoMs)) return {};
  return sabido->tamanho;
}

std::optional<bool> TArmazenamentoFTP::mesmoConteudo(const QString& local, const QString& nome) {
  ValidarNomeRemoto(nome);
  return operar([&] { return FCliente.mesmoConteudo(local, nome); });
}

void TArmazenamentoFTP::enviar(IOrigemEnvio& origem, const QString& nome) {
  ValidarNomeRemoto(nome);
  operar([&] { retomando([&] { FCliente.enviar(origem, nome); }); });
}

void TArmazenamentoFTP::baixar(const QString& nome, const QString& local) {
  ValidarNomeRemoto(nome);
  const std::optional<qint64> tamanhoRemoto = tamanhoRecente(nome);
  operar([&] { retomando([&] { FCliente.baixar(nome, local, tamanhoRemoto); }); });
}

void TArmazenamentoFTP::excluir(const QString& nome) {
  ValidarNomeRemoto(nome);
  operar([&] { FCliente.excluir(nome); });
}

void TArmazenamentoFTP::removerRestosDeEnvios() {
  operar(
      [&] { FCliente.excluirTemporariosAnteriores(QDateTime::currentDateTimeUtc().addDays(-1)); });
}

QString TArmazenamentoFTP::linkCompartilhado(const QString& nome) {
  ValidarNomeRemoto(nome);
  return LinkDownloadFTP(FEndereco, FPasta, nome);
}

// The transfers resume from their temporaries, so a second run picks up where the first stopped.
// Only a lost connection is worth one more try: a refusal would be refused again, and a cancel is
// the user's word.
void TArmazenamentoFTP::retomando(const std::function<void()>& transferencia) {
  try {
    transferencia();
    return;
  } catch (const EFTPErro& erro) {
    if (FCliente.conectado() || !FSessao || FPastaServidor.isEmpty()) throw;
    FCliente.anotar(
        QStringLiteral("A conexão caiu durante a transferência (%1); conectando de novo para "
                       "continuar de onde parou.")
            .arg(erro.mensagem()));
  }
  const QString pastaServidor = std::exchange(FPastaServidor, {});
  FCliente.conectar(*FSessao);
  FCliente.mudarPasta(pastaServidor);
  FPastaServidor = pastaServidor;
  transferencia();
}
