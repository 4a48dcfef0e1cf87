#include "transfer/cliente_ftp.h"

#include <QFile>
#include <QTemporaryFile>
#include <filesystem>

#include "transfer/conexao_ftp.h"

namespace {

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

// The work events of one file transfer: begun with the first data, ended once begun, failures
// included.
class TAvisoTrabalho {
 public:
  TAvisoTrabalho(IEventosTrabalhoFTP* receptor, TWorkMode modo)
      : FReceptor(receptor), FModo(modo) {}

  void iniciar(qint64 esperado) {
    if (FIniciado || !FReceptor) return;
    FIniciado = true;
    FReceptor->IdFTP1WorkBegin(FModo, qMax<qint64>(esperado, 0));
  }
  void avancar(qint64 bytes) {
    FContagem += bytes;
    if (FReceptor) FReceptor->IdFTP1Work(FModo, FContagem);
  }
  void terminar() {
    if (FIniciado) FReceptor->IdFTP1WorkEnd(FModo);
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
  IEventosTrabalhoFTP* FReceptor;
  TWorkMode FModo;
  bool FIniciado = false;
  qint64 FContagem = 0;
};

class TDestinoMemoria : public IDestinoFTP {
 public:
  void receber(QByteArrayView bloco, qint64) override { FDados.append(bloco); }
  const QByteArray& dados() const { return FDados; }

 private:
  QByteArray FDados;
};

class TDestinoArquivo : public IDestinoFTP {
 public:
  TDestinoArquivo(QFileDevice& arquivo, TAvisoTrabalho& aviso) : FArquivo(arquivo), FAviso(aviso) {}

  void receber(QByteArrayView bloco, qint64 esperado) override {
    FAviso.iniciar(esperado);
    if (FArquivo.write(bloco.data(), bloco.size()) != bloco.size())
      throw EFTPErro(QStringLiteral("Não foi possível gravar %1: %2")
                         .arg(FArquivo.fileName(), FArquivo.errorString()));
    FAviso.avancar(bloco.size());
  }

 private:
  QFileDevice& FArquivo;
  TAvisoTrabalho& FAviso;
};

class TOrigemArquivo : public IOrigemFTP {
 public:
  TOrigemArquivo(QFile& arquivo, qint64 tamanho, TAvisoTrabalho& aviso)
      : FArquivo(arquivo), FTamanho(tamanho), FAviso(aviso) {}

  qint64 ler(char* destino, qint64 maximo) override {
    FAviso.iniciar(FTamanho);
    const qint64 lidos = FArquivo.read(destino, maximo);
    if (lidos < 0)
      throw EFTPErro(QStringLiteral("Não foi possível ler %1: %2")
                         .arg(FArquivo.fileName(), FArquivo.errorString()));
    if (lidos > 0) FAviso.avancar(lidos);
    return lidos;
  }

 private:
  QFile& FArquivo;
  qint64 FTamanho;
  TAvisoTrabalho& FAviso;
};

}  // namespace

struct TClienteFTP::TSessao {
  TLeitorRespostas respostas;
  IEventosTrabalhoFTP* trabalho = nullptr;
  TEsperaFTP espera;
  std::unique_ptr<TConexaoFTP> conexao;

  TConexaoFTP& aberta() {
    if (!conexao || !conexao->aberta())
      throw EFTPErro(QStringLiteral("Não há conexão com o servidor FTP."));
    return *conexao;
  }

  // The command with its argument; a refusal raises the server's reason.
  TRespostaFTP exigir(const QByteArray& verbo, const QString& argumento = {}) {
    validarNome(argumento);
    TRespostaFTP resposta =
        aberta().comandos({argumento.isEmpty() ? verbo : verbo + ' ' + argumento.toUtf8()});
    if (resposta.recusa()) throw EFTPErro(resposta.texto());
    return resposta;
  }
};

TClienteFTP::TClienteFTP() : FSessao(std::make_unique<TSessao>()) {}

TClienteFTP::~TClienteFTP() {
  desconectar();
}

void TClienteFTP::setEventoStatus(IEventoStatusFTP* receptor) {
  FSessao->respostas.setEventoStatus(receptor);
}

void TClienteFTP::setEventosTrabalho(IEventosTrabalhoFTP* receptor) {
  FSessao->trabalho = receptor;
}

void TClienteFTP::setEspera(TEsperaFTP espera) {
  FSessao->espera = std::move(espera);
}

void TClienteFTP::conectar(const TConfiguracaoSessaoFTP& configuracao) {
  // Called from an event handler during a transfer, replacing the connection would pull it
  // from under the running call.
  if (FSessao->conexao && FSessao->conexao->ocupada())
    throw EFTPErro(QStringLiteral("Outra operação FTP está em andamento."));
  desconectar();
  FSessao->conexao.reset();
  validarConfiguracao(configuracao);
  FSessao->conexao = TConexaoFTP::abrir(configuracao, FSessao->respostas, FSessao->espera);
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

QList<TEntradaFTP> TClienteFTP::listar() {
  TConexaoFTP& conexao = FSessao->aberta();
  TDestinoMemoria destino;
  if (conexao.ofereceMLSD()) {
    conexao.receber({}, "MLSD", destino);
    return interpretarMLSD(destino.dados());
  }
  conexao.receber({}, "LIST", destino);
  return interpretarLIST(destino.dados(), QDateTime::currentDateTimeUtc());
}

qint64 TClienteFTP::tamanho(const QString& nome) {
  validarNome(nome);
  // Listings leave the session in ASCII mode, where servers refuse SIZE.
  const TRespostaFTP resposta = FSessao->aberta().comandos({"TYPE I", "SIZE " + nome.toUtf8()});
  bool numero = false;
  const qint64 bytes = resposta.texto().trimmed().toLongLong(&numero);
  return resposta.codigo == 213 && numero ? bytes : -1;
}

namespace {

// Puts the complete temporary file in place of the target, replacing it in one step.
void substituir(QTemporaryFile& arquivo, const QString& local) {
  if (!arquivo.flush())
    throw EFTPErro(
        QStringLiteral("Não foi possível gravar %1: %2").arg(local, arquivo.errorString()));
  arquivo.close();
  std::error_code erro;
  std::filesystem::rename(arquivo.fileName().toStdU16String(), local.toStdU16String(), erro);
  if (erro)
    throw EFTPErro(QStringLiteral("Não foi possível gravar %1: %2")
                       .arg(local, QString::fromLocal8Bit(erro.message())));
  arquivo.setAutoRemove(false);
}

}  // namespace

void TClienteFTP::baixar(const QString& remoto, const QString& local) {
  validarArquivoRemoto(remoto);
  TConexaoFTP& conexao = FSessao->aberta();
  // Beside the target under a temporary name, so a transfer that fails never touches an existing
  // file. It is not forced to disk before the rename: the server keeps the original, and a forced
  // flush costs about a second per gigabyte.
  QTemporaryFile arquivo(local + QStringLiteral(".XXXXXX.parte"));
  if (!arquivo.open())
    throw EFTPErro(
        QStringLiteral("Não foi possível criar %1: %2").arg(local, arquivo.errorString()));
  TAvisoTrabalho aviso(FSessao->trabalho, TWorkMode::wmRead);
  aviso.acompanhar([&] {
    TDestinoArquivo destino(arquivo, aviso);
    conexao.receber(remoto, nullptr, destino);
    aviso.iniciar(0);  // an empty file brings no data
    substituir(arquivo, local);
  });
  aviso.terminar();
}

void TClienteFTP::enviar(const QString& local, const QString& remoto) {
  validarArquivoRemoto(remoto);
  TConexaoFTP& conexao = FSessao->aberta();
  QFile arquivo(local);
  if (!arquivo.open(QIODevice::ReadOnly))
    throw EFTPErro(
        QStringLiteral("Não foi possível abrir %1: %2").arg(local, arquivo.errorString()));
  const qint64 tamanhoLocal = arquivo.size();
  TAvisoTrabalho aviso(FSessao->trabalho, TWorkMode::wmWrite);
  aviso.acompanhar([&] {
    TOrigemArquivo origem(arquivo, tamanhoLocal, aviso);
    conexao.enviar(remoto, tamanhoLocal, origem);
  });
  aviso.terminar();
  const qint64 tamanhoRemoto = tamanho(remoto);
  if (tamanhoRemoto < 0)
    FSessao->respostas.anotar(
        QStringLiteral("O servidor não informou o tamanho de %1; o envio não foi conferido.")
            .arg(remoto));
  else if (tamanhoRemoto != tamanhoLocal)
    throw EFTPErro(QStringLiteral("O envio de %1 não se completou: o servidor tem %2 bytes, o "
                                  "arquivo local tem %3.")
                       .arg(remoto)
                       .arg(tamanhoRemoto)
                       .arg(tamanhoLocal));
}
