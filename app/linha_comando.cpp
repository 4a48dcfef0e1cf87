/*
 * Runs one command-line command (send, list, download or the scheduled send) without the window.
 * LerComando turns the arguments into a TComando. iniciar then sets up console prompts and a
 * TControlador and queues steps that run on the Qt event loop. A step either starts an
 * asynchronous controller call, whose callback (made by seguir) records any failure and schedules
 * proximo, or returns false so proximo runs the next step at once. A failure sets FCodigo unless
 * tentarDeNovo refills the queue after a wait. A timer turns Ctrl-C into a cancel, and terminar
 * closes the session and exits with the code.
 */
#include "app/linha_comando.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/dialogos_console.h"
#include "app/painel_progresso.h"
#include "controller/controlador.h"
#include "controller/envio_automatico.h"
#include "controller/falhas.h"
#include "support/diario.h"
#include "support/formato_listagem.h"
#include "support/versao.h"

#ifdef Q_OS_WIN
#include <io.h>
// The C runtime names isatty and fileno differently on Windows; these macros hide that.
#define TMK_ISATTY _isatty
#define TMK_FILENO _fileno
#else
#include <unistd.h>
#define TMK_ISATTY isatty
#define TMK_FILENO fileno
#endif

namespace {

// How often the progress line is redrawn and Ctrl-C looked at.
constexpr int IntervaloLinhaMs = 250;
// Ctrl-C is noticed within this many milliseconds.
constexpr int IntervaloInterrupcaoMs = 100;
// How long the end waits for the session's farewell to the server.
constexpr int EsperaEncerramentoMs = 2000;

// Set by the signal handler, then read and cleared by the timer on the main thread.
std::atomic<bool> gInterrompido = false;

extern "C" void aoInterromper(int) {
  // Only the flag is touched here; the timer does the rest.
  gInterrompido = true;
}

// Put back before every step and at every look at the flag: the Firebird client, once loaded to
// read the client's database, puts its own handler in front of ours, and on Ctrl-C shuts the
// library down on a thread of its own, which crashes the program as it exits.
void tratarInterrupcao() {
  // SIGTERM is handled like Ctrl-C, so a stopped scheduled run also ends as cancelled.
  std::signal(SIGINT, aoInterromper);
  std::signal(SIGTERM, aoInterromper);
}

[[noreturn]] void recusar(const QString& texto) {
  // Argument errors end with the invalid-input motive, and the text points to the help.
  throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                      texto + QStringLiteral("\nVeja FTPTamaskel --help."));
}

// The exit code an error ends the command with.
int codigoDe(const std::exception_ptr& erro) {
  // The failure's motive, taken as an integer, is the exit code.
  return static_cast<int>(DesfechoDe(erro).motivo);
}

QString textoDe(const std::exception_ptr& erro) {
  const TDesfechoFalha desfecho = DesfechoDe(erro);
  // A cancel has fixed text. Any other failure without text reads as unexpected.
  if (desfecho.motivo == TMotivoFalha::Cancelado) return QStringLiteral("Operação cancelada.");
  return desfecho.texto.value_or(QStringLiteral("Erro inesperado."));
}

}  // namespace

QString AjudaLinhaComando() {
  // The options listed here must stay in step with LerComando and with Proprias in pedeComando.
  return QStringLiteral(
      "Uso:\n"
      "  FTPTamaskel                              abre a janela do programa\n"
      "  FTPTamaskel enviar ARQUIVO [opções]      envia um backup à pasta do cliente\n"
      "  FTPTamaskel listar [opções]              lista os arquivos da pasta do cliente\n"
      "  FTPTamaskel baixar NOME [DESTINO] [opções]\n"
      "                                           baixa um arquivo da pasta do cliente para\n"
      "                                           DESTINO (um arquivo ou uma pasta; sem ele, a\n"
      "                                           pasta atual)\n"
      "  FTPTamaskel enviar-automatico            envia o backup mais novo da pasta configurada\n"
      "                                           em Envio automático, se ainda não estiver no\n"
      "                                           destino (é o que o agendamento executa)\n"
      "  FTPTamaskel --help                       mostra esta ajuda\n"
      "  FTPTamaskel --version                    mostra a versão\n"
      "\n"
      "Opções:\n"
      "  --destino tamaskel|externo|cloud   onde fica a pasta do cliente: o FTP da Tamaskel\n"
      "                                     (padrão), o FTP configurado pelo usuário ou o Cloud\n"
      "                                     autorizado antes pela janela\n"
      "  --substituir                       substitui um arquivo de mesmo nome no destino\n"
      "  --compactar                        enviar: o arquivo vai dentro de um zip de mesmo\n"
      "                                     nome (qmrt.fbk vai como qmrt.zip), compactado\n"
      "                                     durante o envio; zip, 7z, rar e gz vão como estão\n"
      "  --json                             listar: a lista em JSON\n"
      "\n"
      "O sistema instalado e a pasta do cliente são achados como na janela. Nenhuma pergunta é\n"
      "feita; Ctrl-C cancela como o botão Cancelar.\n"
      "\n"
      "Códigos de saída:\n"
      "  0  concluído\n"
      "  1  erro inesperado\n"
      "  2  entrada inválida: argumentos, arquivo recusado pela conferência (nome sem código de\n"
      "     produto, compactado sem banco de dados), arquivo já existente sem --substituir,\n"
      "     configuração ausente, arquivo ausente na pasta do cliente, Cloud sem autorização,\n"
      "     envio automático desligado ou sem backup na pasta\n"
      "  3  nenhum sistema Tamaskel identificado, ou a base do cliente não pôde ser lida\n"
      "  4  falha da rede ou recusa do servidor\n"
      "  5  conferência falhou: o que chegou não é o arquivo que saiu\n"
      "  6  cancelado\n"
      "  7  falha local: as pastas ou os arquivos do usuário não puderam ser criados ou\n"
      "     gravados\n"
      "  8  enviar-automatico: outra execução do usuário está em andamento\n");
}

// Options may appear anywhere. The words that are not options are collected in order: the first is
// the verb, the rest are its arguments.
TComando LerComando(const QStringList& argumentos) {
  TComando comando;
  QStringList posicionais;
  for (qsizetype i = 0; i < argumentos.size(); ++i) {
    const QString& argumento = argumentos[i];
    // Help wins at once and returns a default TComando; arguments after it, even invalid ones, are
    // never looked at.
    if (argumento == QLatin1String("--help") || argumento == QLatin1String("-h")) return {};
    if (argumento == QLatin1String("--version")) {
      comando.tipo = TComando::TTipo::Versao;
      return comando;
    }
    if (argumento == QLatin1String("--substituir")) {
      comando.substituir = true;
    } else if (argumento == QLatin1String("--compactar")) {
      comando.compactar = true;
    } else if (argumento == QLatin1String("--json")) {
      comando.json = true;
    } else if (argumento == QLatin1String("--destino")) {
      // The value is consumed here, so it is never taken as a positional. A trailing "--destino"
      // with no value is refused.
      if (++i >= argumentos.size()) recusar(QStringLiteral("Falta o valor de --destino."));
      comando.destino = argumentos[i];
      if (comando.destino != QLatin1String("tamaskel") &&
          comando.destino != QLatin1String("externo") && comando.destino != QLatin1String("cloud"))
        recusar(QStringLiteral("Destino desconhecido: %1.").arg(comando.destino));
    } else if (argumento.startsWith(QLatin1String("--"))) {
      // Only words starting with "--" are refused here; a single-dash word other than -h becomes a
      // positional.
      recusar(QStringLiteral("Opção desconhecida: %1.").arg(argumento));
    } else {
      posicionais << argumento;
    }
  }
  // With no word at all, verbo is empty and is refused below as an unknown command.
  const QString verbo = posicionais.value(0);
  const auto exigir = [&](qsizetype minimo, qsizetype maximo) {
    // The counts leave out the verb. For example, "baixar a b" has 2 and passes (1 to 2), while
    // "baixar" alone has 0 and is refused.
    if (posicionais.size() - 1 < minimo || posicionais.size() - 1 > maximo)
      recusar(QStringLiteral("Argumentos errados para %1.").arg(verbo));
  };
  if (verbo == QLatin1String("enviar")) {
    exigir(1, 1);
    comando.tipo = TComando::TTipo::Enviar;
  } else if (verbo == QLatin1String("listar")) {
    exigir(0, 0);
    comando.tipo = TComando::TTipo::Listar;
  } else if (verbo == QLatin1String("enviar-automatico")) {
    exigir(0, 0);
    comando.tipo = TComando::TTipo::EnviarAutomatico;
  } else if (verbo == QLatin1String("baixar")) {
    exigir(1, 2);
    comando.tipo = TComando::TTipo::Baixar;
    // Empty when DESTINO is not given; destinoDownload then uses the current folder.
    comando.destinoLocal = posicionais.value(2);
  } else {
    recusar(QStringLiteral("Comando desconhecido: %1.").arg(verbo));
  }
  // The verb's first argument; empty for listar and enviar-automatico.
  comando.nome = posicionais.value(1);
  // Checked only once the verb is known, so these options may come before it.
  if (comando.json && comando.tipo != TComando::TTipo::Listar)
    recusar(QStringLiteral("--json serve só ao comando listar."));
  if (comando.compactar && comando.tipo != TComando::TTipo::Enviar)
    recusar(QStringLiteral("--compactar serve só ao comando enviar."));
  return comando;
}

// A word first, or one of the program's own options anywhere (they may come before the verb);
// other options (Qt's "-platform xcb") go to the window.
bool TLinhaComando::pedeComando(const QStringList& argumentos) {
  // Static, so the list is built only once.
  static const QStringList Proprias{QStringLiteral("--help"),       QStringLiteral("-h"),
                                    QStringLiteral("--version"),    QStringLiteral("--destino"),
                                    QStringLiteral("--substituir"), QStringLiteral("--compactar"),
                                    QStringLiteral("--json")};
  // Index 0 is the program itself; value returns empty when there is no first argument.
  const QString primeiro = argumentos.value(1);
  // For example, ["prog", "-platform", "xcb"] opens the window, while ["prog", "--json", "listar"]
  // is a command. qMin keeps begin() + 1 inside an empty list.
  return (!primeiro.isEmpty() && !primeiro.startsWith(u'-')) ||
         std::any_of(argumentos.begin() + qMin<qsizetype>(1, argumentos.size()), argumentos.end(),
                     [](const QString& argumento) { return Proprias.contains(argumento); });
}

// The same program as the window: its version reads as the window's caption shows it.
TLinhaComando::TLinhaComando(TInstalacao instalacao, QStringList argumentos)
    : FInstalacao(std::move(instalacao)), FArgumentos(std::move(argumentos)) {
  TVersao::SetFase(TVersaoFase::RELEASE);
}

TLinhaComando::~TLinhaComando() = default;

// Nothing ends the program as an abort: a failure before the first step (the arguments, the
// settings, the user's folders) ends it with its message and code, as one during the steps does.
int TLinhaComando::executar() {
  try {
    // Everything from parsing to the end of the event loop runs inside this try.
    return iniciar();
  } catch (...) {
    const std::exception_ptr erro = std::current_exception();
    EscreverErro(textoDe(erro));
    return codigoDe(erro);
  }
}

int TLinhaComando::iniciar() {
  // mid(1) drops the program's own path.
  FComando = LerComando(FArgumentos.mid(1));
  if (FComando.tipo == TComando::TTipo::Enviar ||
      FComando.tipo == TComando::TTipo::EnviarAutomatico)
    FEnvio = FInstalacao.configuracao().lerEnvioAutomatico();
  // The lock and the choice of file come before any connection. A refusal here ends through
  // executar's catch.
  if (FComando.tipo == TComando::TTipo::EnviarAutomatico) prepararEnvioAutomatico();
  if (FComando.tipo == TComando::TTipo::Ajuda) {
    EscreverSaida(AjudaLinhaComando());
    return 0;
  }
  if (FComando.tipo == TComando::TTipo::Versao) {
    EscreverSaida(QStringLiteral("FTPTamaskel ") + TVersao::GetVersaoExe());
    return 0;
  }
  // Needs FEnvio, which is already read at this point.
  planejarTentativas();
  // The progress line is drawn only when standard output is a terminal.
  FTerminal = TMK_ISATTY(TMK_FILENO(stdout)) != 0;
  // With --json, messages go to standard error so standard output carries only the list.
  FDialogos = std::make_unique<TDialogosConsole>(FComando.json);
  FControlador = std::make_unique<TControlador>(FInstalacao, *FDialogos, nullptr);
  FControlador->setListagemVisivel(false);
  FControlador->setDestinoExplicito(true);
  TControlador* c = FControlador.get();
  // Each transfer restarts the clock. Invalidating FDesdeLinha lets its first progress line draw
  // at once.
  connect(c, &TControlador::transferenciaIniciada, this, [this](TSentido, qint64 total) {
    FTotal = total;
    FInicio.start();
    FDesdeLinha.invalidate();
  });
  connect(c, &TControlador::transferenciaAvancou, this, &TLinhaComando::mostrarAndamento);
  connect(c, &TControlador::transferenciaTerminada, this, [this] {
    // The newline ends the redrawn line, and only when one was drawn.
    if (FTerminal && FDesdeLinha.isValid()) std::fputs("\n", stdout);
  });
  vigiarInterrupcao();
  montarPassos();
  // The first step runs once the event loop below has started.
  QTimer::singleShot(0, this, &TLinhaComando::proximo);
  return QCoreApplication::exec();
}

// Wraps a result handler into the controller's callback. A failure, whether delivered or thrown by
// usar, goes to falhou. Either way the next step is scheduled through the timer rather than called
// directly, so proximo runs after the controller's callback has returned.
template <class R>
TRetorno<R> TLinhaComando::seguir(std::function<void(const R&)> usar) {
  return [this, usar = std::move(usar)](const TDesfecho<R>& desfecho) {
    try {
      if (desfecho.falha) std::rethrow_exception(desfecho.falha);
      // usar may throw too (relatarEnvio does); that also counts as the step's failure.
      if (usar) usar(*desfecho.resultado);
    } catch (...) {
      falhou(std::current_exception());
    }
    QTimer::singleShot(0, this, &TLinhaComando::proximo);
  };
}

// Identify the system, connect (which opens the client folder), then the command.
void TLinhaComando::montarPassos() {
  // The controller call returns whether it started asynchronous work; proximo reads that as the
  // step's result.
  FPassos << [this] { return FControlador->identificarSistema(seguir<TFeito>()); };
  FPassos << [this] {
    if (!FControlador->sistemaInstalado())
      throw EFalhaUsuario(TMotivoFalha::SemSistema,
                          QStringLiteral("Nenhum sistema Tamaskel identificado ao lado do "
                                         "programa: a pasta do cliente é desconhecida."));
    // False: nothing was started, so proximo schedules the next step itself.
    return false;
  };
  // The destination steps come last. tentarDeNovo rebuilds only these when it retries.
  FPassos << passosNoDestino();
}

// What an attempt does once the client is known: connect, then the command.
QList<TLinhaComando::TPasso> TLinhaComando::passosNoDestino() {
  QList<TPasso> passos;
  passos << [this] { return conectar(); };
  const auto relatar = [this](const TResultadoEnvio& resultado) { relatarEnvio(resultado); };
  switch (FComando.tipo) {
    case TComando::TTipo::Enviar:
      passos << [this, relatar] {
        // Checked when the step runs, so a missing file fails through falhou like any other step.
        if (!QFileInfo(FComando.nome).isFile())
          throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                              QStringLiteral("Arquivo não encontrado: %1").arg(FComando.nome));
        return FControlador->enviar({FComando.nome, FComando.compactar, substituicao()},
                                    seguir<TResultadoEnvio>(relatar));
      };
      break;
    case TComando::TTipo::Baixar:
      passos << [this] {
        // Computed once, so the message in the callback names the same path the controller was
        // given.
        const QString local = destinoDownload();
        return FControlador->baixar(
            {FComando.nome, local, substituicao()},
            seguir<TResultadoDownload>([local](const TResultadoDownload& resultado) {
              // A download that did not happen is reported as the existing local file left in
              // place.
              if (!resultado.baixado)
                throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                                    QStringLiteral("O arquivo %1 já existe.\nUse --substituir "
                                                   "para substituir o arquivo.")
                                        .arg(local));
            }));
      };
      break;
    case TComando::TTipo::EnviarAutomatico:
      passos << [this, relatar] {
        // FComando.nome and compactar were set from the settings by prepararEnvioAutomatico.
        return FControlador->enviarSeNovo(FComando.nome, FComando.compactar, FEnvio.geracoes,
                                          seguir<TResultadoEnvio>(relatar));
      };
      break;
    default:
      passos << [this] {
        // Help and version return before montarPassos, so only listar reaches this case.
        if (FControlador->estado().baseCorrompida)
          throw EFalhaUsuario(TMotivoFalha::SemSistema,
                              QStringLiteral("A base do cliente não pôde ser lida: a pasta do "
                                             "cliente não pode ser listada."));
        return FControlador->atualizarLista(
            seguir<QList<TItemRemoto>>([this](const QList<TItemRemoto>& itens) { listar(itens); }));
      };
      break;
  }
  return passos;
}

bool TLinhaComando::conectar() {
  // Any other value, "tamaskel" included, uses the maker's FTP.
  if (FComando.destino == QLatin1String("externo"))
    return FControlador->conectarFTPExterno(seguir<TFeito>());
  if (FComando.destino == QLatin1String("cloud"))
    return FControlador->conectarCloud(seguir<TFeito>());
  return FControlador->conectarFTPTamaskel(seguir<TFeito>());
}

TSubstituicao TLinhaComando::substituicao() const {
  return FComando.substituir ? TSubstituicao::Substituir : TSubstituicao::Manter;
}

QString TLinhaComando::destinoDownload() const {
  const QString nome = NomeLocalSugerido(FComando.nome);
  // With no DESTINO, the suggested name goes in the current folder. A folder DESTINO gets the name
  // inside it; any other DESTINO is taken as the file's own path.
  if (FComando.destinoLocal.isEmpty()) return QDir::current().filePath(nome);
  const QFileInfo destino(FComando.destinoLocal);
  return destino.isDir() ? QDir(FComando.destinoLocal).filePath(nome) : FComando.destinoLocal;
}

// A file of that name left in place is the command's failure: nothing went.
void TLinhaComando::relatarEnvio(const TResultadoEnvio& resultado) {
  switch (resultado.como) {
    case TResultadoEnvio::TComo::Mantido:
      // Thrown inside seguir's handler, so it becomes the step's failure and its exit code.
      throw EFalhaUsuario(TMotivoFalha::EntradaInvalida,
                          QStringLiteral("O arquivo %1 já existe no %2: nada foi enviado.\nUse "
                                         "--substituir para substituir o arquivo.")
                              .arg(resultado.nome, FControlador->nomeArmazenamento()));
    case TResultadoEnvio::TComo::JaNoDestino:
      // Tells registrarEnvioAutomatico to keep the earlier upload's record.
      FJaNoDestino = true;
      EscreverSaida(QStringLiteral("%1 já está no destino: nada a enviar.").arg(resultado.nome));
      break;
    case TResultadoEnvio::TComo::ComoBaseCorrompida:
      EscreverSaida(
          QStringLiteral("Base do cliente ilegível: enviado como %1").arg(resultado.nome));
      break;
    case TResultadoEnvio::TComo::Enviado:
      break;
  }
}

void TLinhaComando::proximo() {
  // After terminar, timers still pending do nothing.
  if (FTerminando) return;
  // The first failure, or an empty queue, ends the run with FCodigo.
  if (FCodigo != 0 || FPassos.isEmpty()) {
    terminar(FCodigo);
    return;
  }
  if (FEsperaMs >= 0) {
    // A pending retry wait is spent first. exchange resets it to -1, so the call after the wait
    // runs the step.
    QTimer::singleShot(std::exchange(FEsperaMs, -1), this, &TLinhaComando::proximo);
    return;
  }
  tratarInterrupcao();
  // The step is taken off before it runs, so a failing step is never repeated unless tentarDeNovo
  // queues it again.
  const TPasso passo = FPassos.takeFirst();
  bool iniciado = false;
  try {
    // True means the controller's callback will schedule proximo. After a throw or false it is
    // scheduled here; it then ends the run, waits for a retry, or moves on.
    iniciado = passo();
  } catch (...) {
    falhou(std::current_exception());
  }
  if (!iniciado) QTimer::singleShot(0, this, &TLinhaComando::proximo);
}

void TLinhaComando::falhou(const std::exception_ptr& erro) {
  // Only the first failure counts. While a retry wait is pending, later ones are ignored.
  if (FCodigo != 0 || FEsperaMs >= 0) return;
  // The text is kept for the retry notice and for the automatic-send record.
  FFalha = textoDe(erro);
  if (tentarDeNovo(erro)) return;
  FCodigo = codigoDe(erro);
  EscreverErro(FFalha);
}

// An upload the network failed on the way is tried again after a wait, from the connection on;
// what the server holds of it is resumed.
void TLinhaComando::planejarTentativas() {
  if (FComando.tipo != TComando::TTipo::Enviar &&
      FComando.tipo != TComando::TTipo::EnviarAutomatico)
    return;
  // The total is in minutes, turned into seconds: a setting of 30 becomes 1800.
  FPlano.emplace(FEnvio.primeiraEsperaS, FEnvio.minutosTentativas * 60);
}

bool TLinhaComando::tentarDeNovo(const std::exception_ptr& erro) {
  // Only uploads have a plan, and only failures marked as retryable are tried again.
  if (!FPlano || !DesfechoDe(erro).tentarDeNovo) return false;
  // The count is read before proximaEspera is asked for the next wait.
  const int tentativa = FPlano->tentativas();
  const std::optional<qint64> espera = FPlano->proximaEspera();
  // No further wait means the plan is spent; the failure then stands.
  if (!espera) return false;
  const QString aviso = QStringLiteral("A tentativa %1 falhou: %2 Nova tentativa em %3 s.")
                            .arg(tentativa)
                            .arg(FFalha)
                            .arg(static_cast<double>(*espera) / 1000.0);
  EscreverErro(aviso);
  TDiario::escrever("ENVIO", aviso);
  // Identification is not repeated; only the connection and the command run again.
  FPassos = passosNoDestino();
  // proximo waits this long before the first refilled step.
  FEsperaMs = *espera;
  return true;
}

// The session says goodbye to the server, at most for a moment, and the program ends.
void TLinhaComando::terminar(int codigo) {
  // Set first, so proximo ignores timers still pending while the session closes.
  FTerminando = true;
  // The run is recorded whatever the outcome, before the session closes.
  if (FComando.tipo == TComando::TTipo::EnviarAutomatico) registrarEnvioAutomatico(codigo);
  // The event loop exits with the code from encerrar's callback. The controller is given 2000 ms
  // for the farewell.
  FControlador->encerrar(EsperaEncerramentoMs, [codigo] { QCoreApplication::exit(codigo); });
}

// One run per user at a time: a second one (the job started again while a slow upload goes on,
// or by hand) would upload the same file beside it. The lock goes with the process, however it
// ends.
void TLinhaComando::travarEnvioAutomatico() {
  // The lock file sits in the user's data folder, so the lock holds per user.
  FTrava = std::make_unique<QLockFile>(FInstalacao.pastaDados() +
                                       QStringLiteral("/envio-automatico.lock"));
  // A stale time of 0 means age alone never frees the lock, so a long upload keeps it.
  FTrava->setStaleLockTime(0);
  // A timeout of 0 means no waiting: a lock held elsewhere fails at once.
  if (FTrava->tryLock(0)) return;
  qint64 pid = 0;
  QString maquina;
  QString programa;
  // Read only for the message; pid stays 0 if the lock's details cannot be read.
  FTrava->getLockInfo(&pid, &maquina, &programa);
  throw EFalhaUsuario(TMotivoFalha::EmAndamento,
                      QStringLiteral("Outra execução do envio automático está em andamento "
                                     "(processo %1): esta não envia nada.")
                          .arg(pid));
}

void TLinhaComando::prepararEnvioAutomatico() {
  travarEnvioAutomatico();
  // The settings overrule the command's options, and an existing file is always replaced.
  FComando.destino = FEnvio.destino;
  FComando.compactar = FEnvio.compactar;
  FComando.substituir = true;
  try {
    FComando.nome = ArquivoMaisNovo(FEnvio);
  } catch (const EFalhaUsuario& e) {
    // A failure to find the file is recorded only while the automatic send is on. It is then
    // rethrown to end the run with its own code.
    if (FEnvio.ativo) RegistrarUltimoEnvio(FInstalacao.configuracao(), QString(), e.mensagem());
    throw;
  }
}

// A file already there keeps the record of the upload that put it there; the run's time is kept
// all the same.
void TLinhaComando::registrarEnvioAutomatico(int codigo) const {
  // Only the run's time is written; the earlier upload's record stays as it was.
  if (FJaNoDestino) {
    try {
      FInstalacao.configuracao().gravarUltimaExecucao(QDateTime::currentDateTime());
    } catch (const Exception& e) {
      EscreverErro(e.mensagem());
    }
    return;
  }
  // Code 0 records the checked result. A cancel with no failure text records the cancel text;
  // anything else records the failure's text.
  const QString resultado = codigo == 0        ? QString(ResultadoConferido)
                            : FFalha.isEmpty() ? QStringLiteral("Operação cancelada.")
                                               : FFalha;
  try {
    const TUltimoEnvio registro = RegistrarUltimoEnvio(
        FInstalacao.configuracao(), FComando.nome, resultado,
        codigo == 0 ? FControlador->destinoEmUso() : QString(), FPlano ? FPlano->tentativas() : 1);
    EscreverSaida(TextoUltimoEnvio(registro));
    // Support is told only about failed runs.
    if (codigo != 0) avisarSuporte(registro);
  } catch (const Exception& e) {
    EscreverErro(e.mensagem());
  }
}

// Where the user asked for it; a message that does not go changes nothing of the run's outcome.
void TLinhaComando::avisarSuporte(const TUltimoEnvio& registro) const {
  // Off unless the settings ask for it.
  if (!FEnvio.avisarSuporte) return;
  try {
    AvisarSuporte(registro, FEnvio, FInstalacao.implantacao());
    EscreverSaida(QStringLiteral("Suporte avisado por e-mail."));
  } catch (const Exception& e) {
    EscreverErro(e.mensagem());
  }
}

void TLinhaComando::listar(const QList<TItemRemoto>& itens) {
  // With --json, the size is a JSON number and an invalid modification time becomes an empty
  // string.
  if (FComando.json) {
    QJsonArray lista;
    for (const TItemRemoto& item : itens)
      lista.append(QJsonObject{
          {QStringLiteral("nome"), item.nome},
          {QStringLiteral("pasta"), item.pasta},
          {QStringLiteral("tamanho"), item.tamanho},
          {QStringLiteral("modificacao"),
           item.modificacao.isValid() ? item.modificacao.toString(Qt::ISODate) : QString()}});
    EscreverSaida(QString::fromUtf8(QJsonDocument(lista).toJson(QJsonDocument::Indented)));
    return;
  }
  const TFormatoListagem formato;
  // Field widths of 14 and 19 pad on the left, so sizes and dates line up right-aligned.
  for (const TItemRemoto& item : itens)
    EscreverSaida(
        QStringLiteral("%1  %2  %3")
            .arg(item.pasta ? QStringLiteral("<pasta>") : formato.tamanho(item.tamanho), 14)
            .arg(formato.dataHora(item.modificacao), 19)
            .arg(TFormatoListagem::nome(item.nome)));
}

// On a terminal only: one line redrawn in place, a few times a second.
void TLinhaComando::mostrarAndamento(qint64 feito) {
  // Redrawn at most every 250 ms. For example, updates at 100 ms and 200 ms after a draw are
  // skipped, and the one at 260 ms draws.
  if (!FTerminal || (FDesdeLinha.isValid() && FDesdeLinha.elapsed() < IntervaloLinhaMs)) return;
  FDesdeLinha.start();
  // \r returns to the start of the line. The trailing spaces cover what is left of a longer
  // previous line.
  const QString linha = QStringLiteral("\r") + TextoAndamento(feito, FTotal, FInicio.elapsed()) +
                        QStringLiteral("   ");
  std::fputs(linha.toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// Ctrl-C only sets a flag (nothing else is safe in a signal handler); a timer hands it on.
void TLinhaComando::vigiarInterrupcao() {
  // The handlers are installed before the timer starts, so Ctrl-C is caught from the first moment.
  tratarInterrupcao();
  auto* relogio = new QTimer(this);
  connect(relogio, &QTimer::timeout, this, [this] {
    tratarInterrupcao();
    // exchange clears the flag, so one Ctrl-C is handled once.
    if (!gInterrompido.exchange(false)) return;
    EscreverErro(QStringLiteral("Cancelando..."));
    // The steps not yet run are dropped, so the run ends after the current one.
    FPassos.clear();
    // An earlier failure keeps its own code and text.
    if (FCodigo == 0) {
      FCodigo = static_cast<int>(TMotivoFalha::Cancelado);
      FFalha.clear();
    }
    FControlador->cancelar();
    // An idle controller has no callback left to come, so proximo is called here to end the run.
    // Otherwise the cancelled call's callback schedules it.
    if (!FControlador->estado().ocupado) proximo();
  });
  relogio->start(IntervaloInterrupcaoMs);
}
