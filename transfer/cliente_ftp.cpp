#include "transfer/cliente_ftp.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <filesystem>

#include "storage/nome_remoto.h"
#include "support/plataforma/arquivos.h"
#include "transfer/conexao_ftp.h"
#include "transfer/dono_envios.h"

namespace {

constexpr qsizetype MiB = qsizetype{1024} * 1024;
constexpr qsizetype MaximoBytesListagem = 64 * MiB;
// Upload temporaries start with this; the program's listings leave out those not yet whole.
const QString PrefixoEnvio = QStringLiteral(".tmk-envio.");
// A refused rename after the old file was deleted is tried this many times, this far apart.
constexpr int TentativasNome = 3;
constexpr int EsperaNomeMs = 500;

bool temQuebraDeLinha(const QString& texto) {
  return texto.contains(u'\r') || texto.contains(u'\n') || texto.contains(QChar(u'\0'));
}

// Names travel inside command lines, where a line break would start a command of its own.
void validarNome(const QString& nome) {
  if (temQuebraDeLinha(nome))
    throw EFTPErro(
        QStringLiteral("Nome com quebra de linha não é aceito: \"%1\"").arg(nome.simplified()));
}

void validarArquivoRemoto(const QString& nome) {
  validarNome(nome);
  if (nome.isEmpty() || nome.endsWith(u'/'))
    throw EFTPErro(QStringLiteral("Nome de arquivo remoto inválido: \"%1\"").arg(nome));
}

void validarConfiguracao(const TConfiguracaoSessaoFTP& configuracao) {
  if (configuracao.porta < 1 || configuracao.porta > 65535)
    throw EFTPErro(QStringLiteral("Porta inválida: %1").arg(configuracao.porta));
  if (configuracao.host.trimmed().isEmpty())
    throw EFTPErro(QStringLiteral("Servidor FTP não informado."));
  validarNome(configuracao.usuario);
  if (temQuebraDeLinha(configuracao.senha))
    throw EFTPErro(QStringLiteral("A senha do FTP contém quebra de linha."));
  if (!configuracao.chavePublicaFixa.isEmpty() &&
      !configuracao.chavePublicaFixa.startsWith(QLatin1String("sha256//")))
    throw EFTPErro(QStringLiteral("Chave pública fixa inválida: \"%1\" (esperado sha256//...)")
                       .arg(configuracao.chavePublicaFixa));
}

// The progress of one file transfer: begun with the first data, ended once begun, failures
// included.
class TAvisoTrabalho {
 public:
  // A resumed transfer starts counting at what was already in place, out of the whole size.
  TAvisoTrabalho(IAcompanhamento& acompanhamento, TSentido sentido, qint64 total, qint64 feito)
      : FAcompanhamento(acompanhamento), FSentido(sentido), FTotal(total), FContagem(feito) {}

  void iniciar() {
    if (FIniciado) return;
    FIniciado = true;
    FAcompanhamento.transferenciaIniciada(FSentido, qMax<qint64>(FTotal, 0));
  }
  void avancar(qint64 bytes) {
    FContagem += bytes;
    FAcompanhamento.transferenciaAvancou(FSentido, FContagem);
  }
  void terminar() {
    if (FIniciado) FAcompanhamento.transferenciaTerminada(FSentido);
    FIniciado = false;
  }

  template <typename F>
  void acompanhar(F&& transferencia) {
    try {
      transferencia();
    } catch (...) {
      terminar();
      throw;
    }
  }

 private:
  IAcompanhamento& FAcompanhamento;
  TSentido FSentido;
  qint64 FTotal;
  qint64 FContagem;
  bool FIniciado = false;
};

// A listing read as it arrives.
class TDestinoListagem : public IDestinoFTP {
 public:
  explicit TDestinoListagem(TComandoListagem comando) : FLeitor(comando) {}

  void receber(QByteArrayView bloco) override {
    FBytes += bloco.size();
    if (FBytes > MaximoBytesListagem)
      throw EFTPErro(QStringLiteral("A listagem da pasta passou de %1 MB e foi interrompida.")
                         .arg(MaximoBytesListagem / MiB));
    FLeitor.acrescentar(bloco);
  }
  QList<TEntradaFTP> concluir() { return FLeitor.concluir(); }

 private:
  TLeitorListagem FLeitor;
  qint64 FBytes = 0;
};

// `nome` for messages: a file opened through its descriptor has none of its own.
class TDestinoArquivo : public IDestinoFTP {
 public:
  TDestinoArquivo(QFileDevice& arquivo, QString nome, TAvisoTrabalho& aviso, TResumoLocal& resumo)
      : FArquivo(arquivo), FNome(std::move(nome)), FAviso(aviso), FResumo(resumo) {}

  void receber(QByteArrayView bloco) override {
    FAviso.iniciar();
    if (FArquivo.write(bloco.data(), bloco.size()) != bloco.size())
      throw EFTPErro(
          QStringLiteral("Não foi possível gravar %1: %2").arg(FNome, FArquivo.errorString()),
          TTipoFalha::Local);
    FResumo.acrescentar(bloco);
    FAviso.avancar(bloco.size());
  }

 private:
  QFileDevice& FArquivo;
  QString FNome;
  TAvisoTrabalho& FAviso;
  TResumoLocal& FResumo;
};

// A read the stop request broke off (bytes made on the way) is a cancel, not a failure.
class TOrigemDados : public IOrigemFTP {
 public:
  TOrigemDados(QIODevice& dados, QString nome, const TCancelamento& cancelamento,
               TAvisoTrabalho& aviso, TResumoLocal& resumo)
      : FDados(dados),
        FNome(std::move(nome)),
        FCancelamento(cancelamento),
        FAviso(aviso),
        FResumo(resumo) {}

  qint64 ler(char* destino, qint64 maximo) override {
    FAviso.iniciar();
    const qint64 lidos = FDados.read(destino, maximo);
    if (lidos < 0) {
      FCancelamento.verificar();
      throw EFTPErro(QStringLiteral("Não foi possível ler %1: %2").arg(FNome, FDados.errorString()),
                     TTipoFalha::Local);
    }
    FResumo.acrescentar(QByteArrayView(destino, lidos));
    if (lidos > 0) FAviso.avancar(lidos);
    return lidos;
  }

 private:
  QIODevice& FDados;
  QString FNome;
  const TCancelamento& FCancelamento;
  TAvisoTrabalho& FAviso;
  TResumoLocal& FResumo;
};

// Where a transfer that stopped picks up: at what its temporary holds, when that can be the start
// of the source; otherwise from the beginning.
qint64 pontoDeRetomada(qint64 temporario, qint64 origem) {
  return temporario > 0 && origem >= 0 && temporario <= origem ? temporario : 0;
}

// The same for every attempt of one process at one target from the same bytes, so a later
// attempt finds what an earlier one left; other bytes (size, version) get another, so it never
// resumes on foreign bytes; another process's mark another, so two never write into one. In the
// target's folder, where the rename over the target stays on one file system.
QString temporarioDoEnvio(const QString& remoto, qint64 tamanho, const QString& versao,
                          const QString& marca) {
  const qsizetype barra = remoto.lastIndexOf(u'/');
  return remoto.left(barra + 1) + PrefixoEnvio +
         QStringLiteral("%1-%2.%3.").arg(tamanho, 0, 36).arg(versao, marca) + remoto.mid(barra + 1);
}

// Beside the target; the remote size and time in the name keep a temporary of another version of
// the remote file from being resumed.
QString temporarioDoDownload(const QString& local, qint64 tamanhoRemoto, const QString& momento) {
  return QStringLiteral("%1.%2-%3.tmk-parte").arg(local).arg(tamanhoRemoto, 0, 36).arg(momento);
}

}  // namespace

struct TClienteFTP::TSessao {
  TLeitorRespostas respostas;
  IAcompanhamento* acompanhamento = &AcompanhamentoNulo();
  std::unique_ptr<TConexaoFTP> conexao;
  // The server does not know SIZE (500, 502): it is not asked again in this session.
  bool semTamanho = false;
  int geracoes = 0;

  TConexaoFTP& aberta() {
    if (!conexao || !conexao->aberta())
      throw EFTPErro(QStringLiteral("Não há conexão com o servidor FTP."), TTipoFalha::Rede);
    return *conexao;
  }

  // The command with its argument; a refusal raises the server's reason.
  TRespostaFTP exigir(const QByteArray& verbo, const QString& argumento = {}) {
    validarNome(argumento);
    TRespostaFTP resposta =
        aberta().comandos({argumento.isEmpty() ? verbo : verbo + ' ' + argumento.toUtf8()});
    if (resposta.recusa()) throw EFTPErro(resposta.texto(), resposta.tipoFalha());
    return resposta;
  }
};

TClienteFTP::TClienteFTP() : FSessao(std::make_unique<TSessao>()) {}

// The farewell at destruction tells no one: whoever listened may already be gone.
TClienteFTP::~TClienteFTP() {
  setAcompanhamento(nullptr);
  desconectar();
}

void TClienteFTP::setAcompanhamento(IAcompanhamento* acompanhamento) {
  FSessao->acompanhamento = acompanhamento ? acompanhamento : &AcompanhamentoNulo();
  FSessao->respostas.setAcompanhamento(acompanhamento);
  if (FSessao->conexao) FSessao->conexao->setCancelamento(&FSessao->acompanhamento->cancelamento());
}

void TClienteFTP::anotar(const QString& texto) {
  FSessao->respostas.anotar(texto);
}

void TClienteFTP::conectar(const TConfiguracaoSessaoFTP& configuracao) {
  // Called from an event handler during a transfer, replacing the connection would pull it
  // from under the running call.
  if (FSessao->conexao && FSessao->conexao->ocupada())
    throw EFTPErro(QStringLiteral("Outra operação FTP está em andamento."));
  desconectar();
  FSessao->conexao.reset();
  FSessao->semTamanho = false;
  validarConfiguracao(configuracao);
  FSessao->conexao = TConexaoFTP::abrir(configuracao, FSessao->respostas,
                                        &FSessao->acompanhamento->cancelamento());
}

void TClienteFTP::desconectar() noexcept {
  if (FSessao->conexao) FSessao->conexao->encerrar();
}

bool TClienteFTP::criptografado() const {
  return conectado() && FSessao->conexao->protegida();
}

bool TClienteFTP::conectado() const {
  return FSessao->conexao && FSessao->conexao->aberta();
}

QString TClienteFTP::pastaInicial() const {
  return conectado() ? FSessao->conexao->pastaInicial() : QString();
}

void TClienteFTP::mudarPasta(const QString& pasta) {
  FSessao->exigir("CWD", pasta);
}

QString TClienteFTP::pastaAtual() {
  return pastaDaResposta257(FSessao->exigir("PWD").texto());
}

void TClienteFTP::criarPasta(const QString& nome) {
  FSessao->exigir("MKD", nome);
}

void TClienteFTP::excluir(const QString& nome) {
  FSessao->exigir("DELE", nome);
}

void TClienteFTP::renomear(const QString& de, const QString& para) {
  if (const std::optional<TRecusaNome> recusa = pedirNome(de, para))
    throw EFTPErro(recusa->motivo, recusa->tipo);
}

std::optional<TClienteFTP::TRecusaNome> TClienteFTP::pedirNome(const QString& de,
                                                               const QString& para) {
  validarNome(de);
  validarNome(para);
  FSessao->aberta().comandos({"RNFR " + de.toUtf8(), "RNTO " + para.toUtf8()});
  for (const char* verbo : {"RNFR", "RNTO"}) {
    const TRespostaFTP* resposta = FSessao->respostas.respostaA(verbo);
    if (!resposta)
      return TRecusaNome{verbo,
                         QStringLiteral("O servidor não respondeu a %1.").arg(QLatin1String(verbo)),
                         TTipoFalha::Rede};
    if (resposta->recusa()) return TRecusaNome{verbo, resposta->texto(), resposta->tipoFalha()};
  }
  return std::nullopt;
}

void TClienteFTP::excluirTemporariosAnteriores(const QDateTime& limite) {
  for (const TEntradaFTP& entrada : listarPasta({})) {
    if (!entrada.nome.startsWith(PrefixoEnvio) || entrada.tipo == TEntradaFTP::TTipo::Pasta ||
        !entrada.modificacao.isValid() || entrada.modificacao >= limite)
      continue;
    try {
      excluir(entrada.nome);
      anotar(QStringLiteral("Envio interrompido antigo removido: %1").arg(entrada.nome));
    } catch (const EFTPErro&) {
      if (!conectado()) throw;
    }
  }
}

// The local file's size is in the temporary's name (see temporarioDoEnvio). A whole one that
// could not take the target's name is the only copy of that upload: the user must see it.
bool TClienteFTP::envioIncompleto(const TEntradaFTP& entrada) {
  if (!entrada.nome.startsWith(PrefixoEnvio)) return false;
  const QStringView resto = QStringView(entrada.nome).mid(PrefixoEnvio.size());
  bool numero = false;
  const qint64 tamanhoLocal = resto.left(resto.indexOf(u'-')).toLongLong(&numero, 36);
  return !numero || entrada.tamanho != tamanhoLocal;
}

QList<TEntradaFTP> TClienteFTP::listar() {
  QList<TEntradaFTP> entradas = listarPasta({});
  entradas.removeIf(envioIncompleto);
  return entradas;
}

QList<TEntradaFTP> TClienteFTP::listarPasta(const QString& pasta) {
  TConexaoFTP& conexao = FSessao->aberta();
  const bool mlsd = conexao.ofereceMLSD();
  TDestinoListagem destino(mlsd ? TComandoListagem::MLSD : TComandoListagem::LIST);
  conexao.receber(pasta, mlsd ? "MLSD" : "LIST", destino);
  return destino.concluir();
}

// Asked only of servers that answered no SIZE for the upload: the target's folder is listed.
bool TClienteFTP::existe(const QString& remoto) {
  const qsizetype barra = remoto.lastIndexOf(u'/');
  const QString nome = remoto.mid(barra + 1);
  const QList<TEntradaFTP> entradas = listarPasta(barra < 0 ? QString() : remoto.left(barra + 1));
  return std::any_of(entradas.begin(), entradas.end(),
                     [&](const TEntradaFTP& entrada) { return entrada.nome == nome; });
}

QString TClienteFTP::momento(const QString& nome) {
  validarNome(nome);
  const TRespostaFTP resposta = FSessao->aberta().comandos({"MDTM " + nome.toUtf8()});
  // YYYYMMDDHHMMSS, some servers with a fraction after it.
  const QString digitos = resposta.texto().trimmed().left(14);
  const bool valido =
      resposta.codigo == 213 && digitos.size() == 14 &&
      std::all_of(digitos.begin(), digitos.end(), [](QChar c) { return c.isDigit(); });
  return valido ? digitos : QString();
}

qint64 TClienteFTP::tamanho(const QString& nome) {
  validarNome(nome);
  TConexaoFTP& conexao = FSessao->aberta();
  if (FSessao->semTamanho) return -1;
  // A new session and listings leave the server in ASCII mode, where servers refuse SIZE.
  QList<QByteArray> linhas{"SIZE " + nome.toUtf8()};
  if (!conexao.emBinario()) linhas.prepend("TYPE I");
  const TRespostaFTP resposta = conexao.comandos(linhas);
  FSessao->semTamanho = resposta.codigo == 500 || resposta.codigo == 502;
  bool numero = false;
  const qint64 bytes = resposta.texto().trimmed().toLongLong(&numero);
  return resposta.codigo == 213 && numero && bytes >= 0 ? bytes : -1;
}

namespace {

[[noreturn]] void falharGravacao(const QString& local, const QString& motivo) {
  throw EFTPErro(QStringLiteral("Não foi possível gravar %1: %2").arg(local, motivo),
                 TTipoFalha::Local);
}

// Puts the complete temporary file `parte` in place of the target, replacing it in one step. A
// replaced file keeps its mode; a new one has the mode the temporary was created with, the user's
// usual.
void substituir(QFile& arquivo, const QString& parte, const QString& local) {
  if (!arquivo.flush()) falharGravacao(local, arquivo.errorString());
  if (QFileInfo::exists(local) && !arquivo.setPermissions(QFile::permissions(local)))
    falharGravacao(local, arquivo.errorString());
  arquivo.close();
  std::error_code erro;
  std::filesystem::rename(parte.toStdU16String(), local.toStdU16String(), erro);
  if (erro) falharGravacao(local, QString::fromLocal8Bit(erro.message()));
}

// The partial file, opened through the descriptor the platform layer checked: opened again by
// name, it could be another file by then.
bool retomar(QFile& arquivo, const QString& parte) {
  const int descritor = plataforma::abrirParteRetomavel(parte.toStdString());
  return descritor >= 0 &&
         arquivo.open(descritor, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle);
}

// Opens the temporary `parte` of a download and says where the download starts. What stands under
// its name is taken up again only when the name tells which version of the remote file it holds
// (size and time) or a hash will check the result, and it is a plain file of the user's with no
// other name (see plataforma::abrirParteRetomavel). Anything else is removed (a link itself, never
// what it points to) and the file is created anew, exclusively.
qint64 abrirParte(QFile& arquivo, const QString& parte, const QString& local, qint64 tamanhoRemoto,
                  bool retomavel) {
  const QFileInfo existente(parte);
  if (existente.exists() || existente.isSymLink()) {
    if (retomavel && retomar(arquivo, parte)) {
      const qint64 inicio = pontoDeRetomada(arquivo.size(), tamanhoRemoto);
      if (inicio == 0 && !arquivo.resize(0)) falharGravacao(local, arquivo.errorString());
      return inicio;
    }
    QFile outro(parte);
    if (!outro.remove()) falharGravacao(local, outro.errorString());
  }
  arquivo.setFileName(parte);
  if (!arquivo.open(QIODevice::ReadWrite | QIODevice::NewOnly))
    throw EFTPErro(
        QStringLiteral("Não foi possível criar %1: %2").arg(local, arquivo.errorString()),
        TTipoFalha::Local);
  return 0;
}

// Closed first: Windows removes no file that is open.
void descartar(QFile& arquivo, const QString& parte) {
  arquivo.close();
  QFile::remove(parte);
}

}  // namespace

void TClienteFTP::baixar(const QString& remoto, const QString& local,
                         std::optional<qint64> tamanhoSabido) {
  validarArquivoRemoto(remoto);
  TConexaoFTP& conexao = FSessao->aberta();
  const qint64 tamanhoRemoto = tamanhoSabido ? *tamanhoSabido : tamanho(remoto);
  const QString momentoRemoto = momento(remoto);
  // Not forced to disk before the rename: the server keeps the original, and a forced flush
  // costs about a second per gigabyte.
  const QString parte = temporarioDoDownload(local, tamanhoRemoto, momentoRemoto);
  QFile arquivo;
  const qint64 inicio = abrirParte(arquivo, parte, local, tamanhoRemoto,
                                   !momentoRemoto.isEmpty() || conexao.comandoHash().has_value());
  TResumoLocal resumo(conexao.comandoHash());
  resumo.acrescentarInicio(arquivo, parte, inicio);
  TAvisoTrabalho aviso(*FSessao->acompanhamento, TSentido::Recebimento, tamanhoRemoto, inicio);
  aviso.acompanhar([&] {
    TDestinoArquivo destino(arquivo, parte, aviso, resumo);
    try {
      conexao.receber(remoto, nullptr, destino, inicio);
      // A server that ends the data early with no error: what came stays, to be resumed.
      if (tamanhoRemoto >= 0 && arquivo.size() < tamanhoRemoto)
        throw EFTPErro(QStringLiteral("O download de %1 parou antes do fim: %2 de %3 bytes.")
                           .arg(remoto)
                           .arg(arquivo.size())
                           .arg(tamanhoRemoto),
                       TTipoFalha::Rede);
    } catch (...) {
      // Kept for the next attempt, unless there is nothing to resume.
      if (arquivo.size() == 0) descartar(arquivo, parte);
      throw;
    }
    aviso.iniciar();  // an empty file brings no data
    conferir({QStringLiteral("download"), remoto, remoto, arquivo.size(), tamanhoRemoto}, resumo,
             [&] { descartar(arquivo, parte); });
    substituir(arquivo, parte, local);
  });
  aviso.terminar();
}

void TClienteFTP::enviar(IOrigemEnvio& origem, const QString& remoto) {
  validarArquivoRemoto(remoto);
  TConexaoFTP& conexao = FSessao->aberta();
  const QString local = origem.arquivo();
  const std::unique_ptr<QIODevice> dados = origem.dados();
  if (!dados->open(QIODevice::ReadOnly))
    throw EFTPErro(QStringLiteral("Não foi possível abrir %1: %2").arg(local, dados->errorString()),
                   TTipoFalha::Local);
  const qint64 tamanhoLocal = origem.tamanho();
  // Not a structured binding: the lambdas below capture the name.
  const std::pair<QString, qint64> retomada =
      temporarioParaEnvio(remoto, tamanhoLocal, origem.versao());
  const QString& temporario = retomada.first;
  const qint64 inicio = pontoDeRetomada(retomada.second, tamanhoLocal);
  TResumoLocal resumo(conexao.comandoHash());
  resumo.acrescentarInicio(*dados, local, inicio);
  TAvisoTrabalho aviso(*FSessao->acompanhamento, TSentido::Envio, tamanhoLocal, inicio);
  aviso.acompanhar([&] {
    TOrigemDados origemFTP(*dados, local, FSessao->acompanhamento->cancelamento(), aviso, resumo);
    conexao.enviar(temporario, tamanhoLocal - inicio, origemFTP, inicio > 0);
  });
  aviso.terminar();
  const bool conferido =
      conferir({QStringLiteral("envio"), remoto, temporario, tamanho(temporario), tamanhoLocal},
               resumo, [&] { excluir(temporario); });
  if (!conferido && existe(remoto))
    throw EFTPErro(
        QStringLiteral("O servidor não informa o tamanho nem o hash dos arquivos: o envio "
                       "não pôde ser conferido e %1 não foi substituído. O arquivo "
                       "enviado ficou no servidor como %2.")
            .arg(remoto, temporario));
  guardarGeracoes(remoto);
  renomearSobre(temporario, remoto, tamanhoLocal);
}

// This process's own temporary when the server holds part of it (an attempt before this one),
// else one a gone process of this user left (taken over with its mark), else a new one of its
// own. With the size the server has of it, -1 for none.
std::pair<QString, qint64> TClienteFTP::temporarioParaEnvio(const QString& remoto, qint64 tamanho,
                                                            const QString& versao) {
  const QStringList marcas = TDonoEnvios::marcasProprias();
  const QString proprio = temporarioDoEnvio(remoto, tamanho, versao, marcas.first());
  const qint64 tamanhoProprio = this->tamanho(proprio);
  if (tamanhoProprio > 0) return {proprio, tamanhoProprio};
  for (const QString& marca : marcas.mid(1)) {
    const QString deixado = temporarioDoEnvio(remoto, tamanho, versao, marca);
    if (const qint64 tamanhoDeixado = this->tamanho(deixado); tamanhoDeixado > 0)
      return {deixado, tamanhoDeixado};
  }
  return {proprio, tamanhoProprio};
}

void TClienteFTP::setGeracoes(int geracoes) {
  FSessao->geracoes = geracoes;
}

// The oldest copy goes, each other moves one place down, and the file about to be replaced
// becomes the newest. A copy that is not there is no failure; a refused move of the file itself
// is, and leaves it as it was.
void TClienteFTP::guardarGeracoes(const QString& remoto) {
  const int geracoes = FSessao->geracoes;
  if (geracoes <= 0 || (tamanho(remoto) < 0 && !existe(remoto))) return;
  try {
    excluir(GeracaoAnterior(remoto, geracoes));
  } catch (const EFTPErro&) {
    if (!conectado()) throw;
  }
  for (int numero = geracoes - 1; numero >= 1; --numero) {
    const std::optional<TRecusaNome> recusa =
        pedirNome(GeracaoAnterior(remoto, numero), GeracaoAnterior(remoto, numero + 1));
    if (recusa && (recusa->verbo != "RNFR" || !conectado()))
      throw EFTPErro(recusa->motivo, recusa->tipo);
  }
  renomear(remoto, GeracaoAnterior(remoto, 1));
  anotar(QStringLiteral("A cópia anterior de %1 ficou como %2.")
             .arg(remoto, GeracaoAnterior(remoto, 1)));
}

// Servers that will not rename over an existing file (Windows) get the old one removed only now,
// with the new one complete and checked. From then on the new one is the only copy: a refused
// rename is tried again, and in the end the user is told where the upload is. Only a refused RNTO
// of the temporary, still whole, counts as that: a refused RNFR says the temporary is no longer
// there (another uploader of the same file has just renamed it), and the target may be its file.
void TClienteFTP::renomearSobre(const QString& de, const QString& para, qint64 tamanhoDe) {
  const std::optional<TRecusaNome> recusa = pedirNome(de, para);
  if (!recusa) return;
  const EFTPErro recusado(recusa->motivo, recusa->tipo);
  if (recusa->verbo != "RNTO" || !conectado() || tamanho(para) < 0) throw recusado;
  const qint64 temporario = tamanho(de);
  if (temporario >= 0 && temporario != tamanhoDe) throw recusado;
  excluir(para);
  const TCancelamento& cancelamento = FSessao->acompanhamento->cancelamento();
  for (int tentativa = 1;; ++tentativa) {
    try {
      renomear(de, para);
      return;
    } catch (const EFTPErro& erro) {
      // A lost connection is resumed by the caller: the temporary is whole, the target gone.
      if (!conectado()) throw;
      if (tentativa == TentativasNome || !cancelamento.dormir(EsperaNomeMs))
        throw EFTPErro(QStringLiteral("O arquivo anterior foi excluído, mas o servidor não deixou "
                                      "dar o nome %1 ao arquivo enviado (%2). Ele ficou no "
                                      "servidor como %3.")
                           .arg(para, erro.mensagem(), de),
                       erro.tipo());
    }
  }
}

// descartar runs before a mismatch is raised: bytes that differ from the source must not be
// resumed.
bool TClienteFTP::conferir(const TConferencia& conferencia, const TResumoLocal& resumo,
                           const std::function<void()>& descartar) {
  TLeitorRespostas& log = FSessao->respostas;
  const qint64 obtido = conferencia.obtido;
  const qint64 esperado = conferencia.esperado;
  const bool comTamanho = obtido >= 0 && esperado >= 0;
  const QString descricao = QStringLiteral("O %1 de %2").arg(conferencia.acao, conferencia.alvo);
  if (comTamanho && obtido != esperado) {
    descartar();
    throw EConferencia(QStringLiteral("%1 não se completou: %2 de %3 bytes.")
                           .arg(descricao)
                           .arg(obtido)
                           .arg(esperado));
  }
  const std::optional<TComandoHash>& comando = resumo.comando();
  const QByteArray valor = comando ? hashRemoto(*comando, conferencia.remoto) : QByteArray();
  if (valor.isEmpty()) {
    if (!comTamanho) {
      log.anotar(QStringLiteral("O servidor não informou o tamanho de %1; o %2 não foi conferido.")
                     .arg(conferencia.alvo, conferencia.acao));
      return false;
    }
    log.anotar(QStringLiteral("%1 foi conferido pelo tamanho (%2 bytes); %3.")
                   .arg(descricao)
                   .arg(obtido)
                   .arg(comando ? QStringLiteral("o servidor não informou o %1").arg(comando->nome)
                                : QStringLiteral("o servidor não oferece hash")));
    return true;
  }
  if (valor != resumo.valor()) {
    descartar();
    throw EConferencia(QStringLiteral("%1 não confere: o %2 do servidor difere do arquivo local.")
                           .arg(descricao, comando->nome));
  }
  if (comTamanho)
    log.anotar(QStringLiteral("%1 foi conferido: tamanho (%2 bytes) e %3 iguais.")
                   .arg(descricao)
                   .arg(obtido)
                   .arg(comando->nome));
  else
    log.anotar(QStringLiteral("%1 foi conferido pelo %2; o servidor não informou o tamanho.")
                   .arg(descricao, comando->nome));
  return true;
}

std::optional<bool> TClienteFTP::mesmoConteudo(const QString& local, const QString& remoto) {
  validarArquivoRemoto(remoto);
  const std::optional<TComandoHash>& comando = FSessao->aberta().comandoHash();
  const QByteArray valor = comando ? hashRemoto(*comando, remoto) : QByteArray();
  if (valor.isEmpty()) return std::nullopt;
  QFile arquivo(local);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EFTPErro(
        QStringLiteral("Não foi possível abrir %1: %2").arg(local, arquivo.errorString()),
        TTipoFalha::Local);
  TResumoLocal resumo(comando);
  resumo.acrescentarInicio(arquivo, local, arquivo.size());
  return resumo.valor() == valor;
}

// The server's hash of the file; empty when it gave none.
QByteArray TClienteFTP::hashRemoto(const TComandoHash& comando, const QString& remoto) {
  QList<QByteArray> linhas{comando.verbo + ' ' + remoto.toUtf8()};
  if (!comando.selecao.isEmpty()) linhas.prepend(comando.selecao);
  const TRespostaFTP resposta = FSessao->aberta().comandos(linhas);
  return resposta.recusa() ? QByteArray()
                           : valorHashDaResposta(resposta.texto(), comando.algoritmo);
}
