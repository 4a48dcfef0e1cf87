// Upload, download and delete of the client folder's files, and files dropped on the window.
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include "controller/controlador.h"
#include "controller/envio_automatico.h"
#include "controller/falhas.h"
#include "controller/transferir.h"
#include "support/funcoes_api.h"
#include "transfer/compactacao_zip.h"
#include "transfer/validacao_arquivo.h"

namespace {

const QString FiltroBackups =
    QStringLiteral("Arquivos 7z|*.7z|Arquivos ZIP|*.zip|Arquivos FBK|*.fbk|Arquivos RAR|*.rar");

// The user's own extension as the file check takes it (".ext"); empty when none is set.
QString extensaoPersonalizada(const TArquivoConfiguracao& configuracao) {
  const QString extensao = configuracao.lerOutrasOpcoes().extensao;
  return extensao.isEmpty() ? QString() : QLatin1Char('.') + extensao;
}

// What an upload sends and under which name: the file in a zip made on the way (a file compressed
// already goes as it is), or the file as it is.
struct TEnvio {
  std::unique_ptr<IOrigemEnvio> origem;
  QString nome;
  bool zip = false;
};

TEnvio envioDe(const QString& caminho, bool compactar, TTrabalho& trabalho) {
  if (compactar && !ArquivoCompactado(caminho))
    return {std::make_unique<TOrigemZip>(caminho, trabalho), NomeCompactado(caminho), true};
  return {std::make_unique<TOrigemArquivo>(caminho), QFileInfo(caminho).fileName(), false};
}

}  // namespace

QString FiltroEnvio(const TArquivoConfiguracao& configuracao) {
  const QString extensao = extensaoPersonalizada(configuracao);
  if (extensao.isEmpty()) return FiltroDialogo(FiltroBackups);
  return FiltroDialogo(FiltroBackups +
                       QStringLiteral("|Arquivos %1|*%2").arg(extensao.mid(1), extensao));
}

QString NomeLocalSugerido(const QString& nome) {
  const QString segmento = nome.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
  return segmento == QLatin1String("..") || segmento == QLatin1String(".") ? QString() : segmento;
}

bool TControlador::enviar(const TPedidoEnvio& pedido, TRetorno<TResultadoEnvio> retorno) {
  if (!livre()) return false;
  const QString extensao = extensaoPersonalizada(FInstalacao.configuracao());
  return executarCom(
      QStringLiteral("Aguarde, enviando arquivo..."),
      [this, pedido, extensao](TTrabalho& trabalho) {
        conferirArquivo(pedido.caminho, extensao);
        return enviarNoTrabalho(trabalho, pedido, true);
      },
      std::move(retorno));
}

// In corrupted-database mode every upload takes a name of its own, so none is found there
// already. Otherwise the folder is opened and the file's size asked once: what is there and
// differs is replaced without a question.
bool TControlador::enviarSeNovo(const QString& caminho, bool compactar, int geracoes,
                                TRetorno<TResultadoEnvio> retorno) {
  using TComo = TResultadoEnvio::TComo;
  if (!livre()) return false;
  const QString extensao = extensaoPersonalizada(FInstalacao.configuracao());
  return executarCom(
      QStringLiteral("Aguarde, enviando arquivo..."),
      [this, caminho, extensao, compactar, geracoes](TTrabalho& trabalho) {
        ConferirBackupNoturno(caminho);
        conferirArquivo(caminho, extensao);
        const TEnvio envio = envioDe(caminho, compactar, trabalho);
        if (FSessao.pasta.isEmpty()) carregarDadosCliente(trabalho);
        if (FSessao.baseCorrompida)
          return TResultadoEnvio{TComo::ComoBaseCorrompida,
                                 enviarBaseCorrompida(trabalho, *envio.origem, envio.nome)};
        criarPastaCliente(trabalho);
        if (estaNoDestino(caminho, envio.nome, envio.zip))
          return TResultadoEnvio{TComo::JaNoDestino, envio.nome};
        FArmazenamento->setGeracoes(geracoes);
        Transferir([&] { FArmazenamento->enviar(*envio.origem, envio.nome); });
        removerRestos(trabalho);
        mostrarPastaNoTrabalho(trabalho);
        return TResultadoEnvio{TComo::Enviado, envio.nome};
      },
      std::move(retorno));
}

// What earlier runs left half-way goes once an upload went well; the upload stands whatever this
// cleaning meets.
void TControlador::removerRestos(TTrabalho& trabalho) {
  try {
    FArmazenamento->removerRestosDeEnvios();
  } catch (const ECancelado&) {
    throw;
  } catch (const Exception& e) {
    trabalho.registrar(QStringLiteral("Não foi possível remover envios interrompidos antigos: %1")
                           .arg(e.mensagem()));
  }
}

// The same size is not enough: the same hash where the storage tells one, otherwise the record
// of the last run (this file, sent and checked, not modified since). A zip made on the way has no
// size to compare before it is made: the record alone stands in for it.
bool TControlador::estaNoDestino(const QString& caminho, const QString& nome, bool zip) {
  const auto enviadoSemMudanca = [&] {
    return EnviadoSemMudanca(caminho, FInstalacao.configuracao().lerUltimoEnvio());
  };
  const qint64 remoto = FArmazenamento->tamanho(nome);
  if (zip) return remoto >= 0 && enviadoSemMudanca();
  if (remoto != QFileInfo(caminho).size()) return false;
  const std::optional<bool> mesmoHash = FArmazenamento->mesmoConteudo(caminho, nome);
  return mesmoHash ? *mesmoHash : enviadoSemMudanca();
}

// The user's own extension counts from the first drop, not only after the upload dialog ran.
void TControlador::soltarArquivos(const QStringList& arquivos) {
  if (!livre()) return;
  if (!FArmazenamento->conectado()) {
    FDialogos.mensagem(TTipoMensagem::Erro, TituloAplicacao(),
                       QStringLiteral("Conecte ao FTP/Cloud para enviar o arquivo!"));
    return;
  }
  if (arquivos.size() != 1)
    throw EUserException(QStringLiteral("Apenas Um Arquivo Pode ser Enviado"));
  const QString& arquivo = arquivos.first();
  const QString extensao = extensaoPersonalizada(FInstalacao.configuracao());
  executar(QStringLiteral("Aguarde, enviando arquivo..."), [this, arquivo,
                                                            extensao](TTrabalho& trabalho) {
    abrirPastaNoTrabalho(trabalho);
    const QString tipo = extensaoArquivo(arquivo);
    const bool aceita = tipo == QLatin1String(".zip") || tipo == QLatin1String(".7z") ||
                        tipo == QLatin1String(".fbk") || (!extensao.isEmpty() && tipo == extensao);
    if (!aceita)
      throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                          QStringLiteral("Extensão do arquivo inválida!"));
    conferirArquivo(arquivo, extensao);
    enviarNoTrabalho(trabalho, {arquivo, false, TSubstituicao::Perguntar}, false);
  });
}

// The name check and, for archives, the look inside. An archive that cannot be read is refused
// as one that holds no database is.
void TControlador::conferirArquivo(const QString& caminho, const QString& extensao) {
  quint8 resultado = ArquivoValido;
  try {
    resultado = ValidarArquivo(caminho, extensao);
  } catch (const TZEVException& e) {
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida, e.mensagem());
  }
  if (resultado == NomeInvalido)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida, QStringLiteral("Nome do arquivo inválido!"));
  if (resultado == SemBancoDeDados)
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                        QStringLiteral("O arquivo não contem banco de dados!"));
}

TResultadoEnvio TControlador::enviarNoTrabalho(TTrabalho& trabalho, const TPedidoEnvio& pedido,
                                               bool avisar) {
  using TComo = TResultadoEnvio::TComo;
  const TEnvio envio = envioDe(pedido.caminho, pedido.compactar, trabalho);
  if (FSessao.pasta.isEmpty()) carregarDadosCliente(trabalho);
  TResultadoEnvio resultado{TComo::Enviado, envio.nome};
  if (FSessao.baseCorrompida)
    resultado = {TComo::ComoBaseCorrompida,
                 enviarBaseCorrompida(trabalho, *envio.origem, envio.nome)};
  else if (!enviarArquivoCliente(trabalho, *envio.origem, envio.nome, pedido.substituicao))
    return {TComo::Mantido, envio.nome};
  if (avisar && FArmazenamento->capacidades().avisaEnvio)
    trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                                 QStringLiteral("Arquivo Enviado com Sucesso"));
  return resultado;
}

bool TControlador::substituir(TTrabalho& trabalho, TSubstituicao substituicao,
                              const QString& titulo, const QString& texto) {
  switch (substituicao) {
    case TSubstituicao::Perguntar:
      return trabalho.dialogos().pergunta(titulo, texto);
    case TSubstituicao::Substituir:
      return true;
    case TSubstituicao::Manter:
      break;
  }
  return false;
}

bool TControlador::enviarArquivoCliente(TTrabalho& trabalho, IOrigemEnvio& origem,
                                        const QString& nome, TSubstituicao substituicao) {
  criarPastaCliente(trabalho);
  if (FArmazenamento->tamanho(nome) >= 0 &&
      !substituir(
          trabalho, substituicao, QStringLiteral("Substituir"),
          QStringLiteral("O Arquivo Já Existe no %1. Deseja Substituir?").arg(nomeArmazenamento())))
    return false;
  Transferir([&] { FArmazenamento->enviar(origem, nome); });
  mostrarPastaNoTrabalho(trabalho);
  return true;
}

// Domain, user and time name the upload; a name already taken gets a number, so no upload
// replaces another.
QString TControlador::nomeUnicoBaseCorrompida(const QString& arquivo) {
  const QString base =
      QStringLiteral("%1_%2-%3")
          .arg(TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERDOMAIN")),
               TZEVFuncoesAPI::GetEnvVar(QStringLiteral("USERNAME")),
               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")));
  QString nome = base + u'_' + arquivo;
  for (int numero = 2; FArmazenamento->tamanho(nome) >= 0; ++numero)
    nome = QStringLiteral("%1-%2_%3").arg(base).arg(numero).arg(arquivo);
  return nome;
}

QString TControlador::enviarBaseCorrompida(TTrabalho& trabalho, IOrigemEnvio& origem,
                                           const QString& nomeArquivo) {
  criarPastaCliente(trabalho);
  QString nome = nomeUnicoBaseCorrompida(nomeArquivo);
  trabalho.registrar(nome);
  Transferir([&] { FArmazenamento->enviar(origem, nome); });
  QMetaObject::invokeMethod(this, [this] { FEstado.baseCorrompidaEnviada = true; });
  emit baseCorrompidaEnviada(nome);
  return nome;
}

bool TControlador::baixar(const TPedidoDownload& pedido, TRetorno<TResultadoDownload> retorno) {
  if (!livre()) return false;
  return executarCom(
      QStringLiteral("Aguarde, baixando arquivo..."),
      [this, pedido](TTrabalho& trabalho) { return baixarNoTrabalho(trabalho, pedido); },
      std::move(retorno));
}

TResultadoDownload TControlador::baixarNoTrabalho(TTrabalho& trabalho,
                                                  const TPedidoDownload& pedido) {
  criarPastaCliente(trabalho);
  if (FArmazenamento->tamanho(pedido.nome) < 0) {
    mostrarPastaNoTrabalho(trabalho);
    throw EFaltaEntrada(QStringLiteral("Arquivo Não Encontrado no %1").arg(nomeArmazenamento()));
  }
  if (QFileInfo::exists(pedido.local) &&
      !substituir(trabalho, pedido.substituicao, QStringLiteral("Substituir Arquivo Local"),
                  QStringLiteral("Deseja Substituir o Arquivo %1 ?").arg(pedido.local)))
    return {false};
  Transferir([&] { FArmazenamento->baixar(pedido.nome, pedido.local); });
  trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                               QStringLiteral("Arquivo Baixado com Sucesso"));
  return {true};
}

// The row goes only once the storage confirmed; a refusal is the user's to read.
void TControlador::excluirArquivo(const QString& nome) {
  if (!livre() ||
      !FDialogos.pergunta(QStringLiteral("Excluir"),
                          QStringLiteral("Confirma a Exclusão do Arquivo Selecionado?")))
    return;
  executar(QStringLiteral("Excluindo arquivo..."), [this, nome](TTrabalho&) {
    try {
      FArmazenamento->excluir(nome);
    } catch (const ECancelado&) {
      throw;
    } catch (const Exception& e) {
      throw EUserException(
          QStringLiteral("Não foi possível excluir o arquivo %1: %2").arg(nome, e.mensagem()));
    }
    emit arquivoExcluido(nome);
  });
}
