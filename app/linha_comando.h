#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "controller/desfecho.h"
#include "controller/plano_tentativas.h"
#include "settings/configuracao.h"
#include "settings/instalacao.h"
#include "storage/armazenamento_remoto.h"

class TControlador;
class TDialogosConsole;
class QLockFile;

// A command as given on the command line.
struct TComando {
  enum class TTipo { Ajuda, Versao, Enviar, Listar, Baixar, EnviarAutomatico };
  TTipo tipo = TTipo::Ajuda;
  QString nome;          // enviar: the local file; baixar: the file in the client folder
  QString destinoLocal;  // baixar: where to save (a file or a folder); empty: the current folder
  QString destino = QStringLiteral("tamaskel");  // tamaskel, externo or cloud
  bool substituir = false;
  bool compactar = false;  // enviar: as a zip made on the way
  bool json = false;
};

// The arguments after the program's name as a command; raises EFalhaUsuario (EntradaInvalida)
// for anything it cannot take, saying what.
TComando LerComando(const QStringList& argumentos);
// The help text, in Portuguese.
QString AjudaLinhaComando();

// The program without a window: a command given on the command line, run on the same controller
// and jobs as the window's, never asking a question, ending with an exit code that says how it
// went (0 done; see AjudaLinhaComando for the others). Ctrl-C cancels as "Cancelar" does.
class TLinhaComando : public QObject {
  Q_OBJECT

 public:
  // Whether the arguments (the program's name first) ask for a command: the program then runs
  // without a window.
  static bool pedeComando(const QStringList& argumentos);

  TLinhaComando(TInstalacao instalacao, QStringList argumentos);
  ~TLinhaComando() override;

  // Runs the command in the application's event loop; the exit code.
  int executar();

 private:
  // Reads the command and runs it in the event loop; what it raises, executar() tells.
  int iniciar();
  // A step either starts a use case (true: its end goes on to the next step) or is done at once.
  using TPasso = std::function<bool()>;
  void montarPassos();
  QList<TPasso> passosNoDestino();
  // The end of a use case a step started: its failure, or its result handed to `usar` (which may
  // raise a failure of its own); then the next step.
  template <class R>
  TRetorno<R> seguir(std::function<void(const R&)> usar = {});
  void planejarTentativas();
  bool tentarDeNovo(const std::exception_ptr& erro);
  void proximo();
  void falhou(const std::exception_ptr& erro);
  void terminar(int codigo);
  bool conectar();
  TSubstituicao substituicao() const;
  void relatarEnvio(const TResultadoEnvio& resultado);
  // baixar: the file named by the command, in the current folder, or in the folder it gives.
  QString destinoDownload() const;
  void mostrarAndamento(qint64 feito);
  void listar(const QList<TItemRemoto>& itens);
  void vigiarInterrupcao();
  // enviar-automatico: the destination and the file from the settings; no file is a failure kept
  // for the page too.
  void travarEnvioAutomatico();
  void prepararEnvioAutomatico();
  void registrarEnvioAutomatico(int codigo) const;
  void avisarSuporte(const TUltimoEnvio& registro) const;

  const TInstalacao FInstalacao;
  QStringList FArgumentos;
  TComando FComando;
  std::unique_ptr<TDialogosConsole> FDialogos;
  std::unique_ptr<TControlador> FControlador;
  std::unique_ptr<QLockFile> FTrava;  // enviar-automatico's, held to the end
  QList<TPasso> FPassos;
  std::optional<TPlanoTentativas> FPlano;  // enviar and enviar-automatico
  qint64 FEsperaMs = -1;                   // before the next attempt; -1: none pending
  TEnvioAutomatico FEnvio;                 // enviar, enviar-automatico: the nightly settings
  int FCodigo = 0;
  bool FTerminando = false;
  QString FFalha;
  bool FJaNoDestino = false;
  bool FTerminal = false;
  qint64 FTotal = 0;
  QElapsedTimer FInicio;
  QElapsedTimer FDesdeLinha;
};
