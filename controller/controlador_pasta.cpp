// Which system is installed, who the client is, and the client folder in the storage.
#include "controller/controlador.h"
#include "controller/falhas.h"
#include "identity/conexao.h"
#include "identity/dados_cliente.h"
#include "identity/descoberta.h"
#include "identity/logins.h"

// Builds a new connection on each call, from the installation's program folder and path and the
// database logins of its deployment; nothing here keeps it.
std::shared_ptr<ITamaskelConexao> TControlador::instalado() const {
  return TTamaskelConexaoInstalada::Create(FInstalacao.pastaPrograma(),
                                           FInstalacao.caminhoPrograma(),
                                           TLoginsBanco(FInstalacao.implantacao()));
}

// False in two cases: before any system was identified (FSistema null), and when the system found
// is kvxOutros.
bool TControlador::sistemaInstalado() const {
  return FSistema && FSistema->GetSistema() != kvxOutros;
}

// Runs as a job with an empty caption; the connection it stores is the one carregarDadosCliente
// reuses.
bool TControlador::identificarSistema(TRetorno<TFeito> retorno) {
  return executarCom(
      QString(),
      [this](TTrabalho& trabalho) {
        trabalho.registrar(QStringLiteral("Identificando Sistema Tamaskel"));
        // Replaces any earlier connection; carregarDadosCliente builds one itself only when none
        // is stored yet.
        FSistema = instalado();
        if (FSistema->GetSistema() != kvxOutros)
          trabalho.registrar(
              QStringLiteral("Sistema %1 identificado").arg(FSistema->GetSiglaSistema()));
        else
          trabalho.registrar(QStringLiteral("Nenhum sistema Tamaskel identificado"));
      },
      std::move(retorno));
}

// Any failure to read the identity switches to corrupted-database mode, with the database's own
// words in the log.
void TControlador::carregarDadosCliente(TTrabalho& trabalho) noexcept {
  // The outer catch keeps the noexcept promise. A throw of neither kind, or one from the inner
  // handlers, ends here with only a log line, and the corrupted-database mode is not entered.
  try {
    try {
      if (!FSistema) FSistema = instalado();
      const TDadosCliente dados =
          LerDadosCliente(*FSistema, TLoginsBanco(FInstalacao.implantacao()));
      const QString sigla = FSistema->GetSiglaSistema();
      // Stored before the folder is worked out: if PastaCliente throws, the client stays set and
      // the folder becomes the corrupted-database one.
      FSessao.cliente = dados;
      emit clienteIdentificado(QStringLiteral("  %1: %2 de %3/%4")
                                   .arg(sigla, dados.siglaTipoEntidade, dados.cidade, dados.uf));
      FSessao.pasta = PastaCliente(dados, sigla);
    } catch (const Exception& e) {
      entrarModoBaseCorrompida(trabalho, e.mensagem());
    } catch (const std::exception& e) {
      entrarModoBaseCorrompida(trabalho, QString::fromLocal8Bit(e.what()));
    }
  } catch (...) {
    trabalho.registrar(QStringLiteral("Erro inesperado"));
  }
}

void TControlador::entrarModoBaseCorrompida(TTrabalho& trabalho, const QString& motivo) {
  trabalho.registrar(motivo);
  FSessao.baseCorrompida = true;
  // A fixed, non-empty folder, so callers that test FSessao.pasta.isEmpty() do not read the client
  // again.
  FSessao.pasta = QStringLiteral("/cidades/_corrompida");
}

void TControlador::criarPastaCliente(TTrabalho& trabalho) {
  // The client is read only while no folder is known; after a success or a switch to
  // corrupted-database mode this step is skipped.
  if (FSessao.pasta.isEmpty()) carregarDadosCliente(trabalho);
  FArmazenamento->abrirPasta(FSessao.pasta);
}

void TControlador::abrirPastaCliente() {
  executar(QStringLiteral("Abrindo a pasta do cliente..."),
           [this](TTrabalho& trabalho) { abrirPastaNoTrabalho(trabalho); });
}

// A folder that cannot be listed is told by the listing's failure; the controls for uploads and
// sharing come on all the same, as the session is open.
void TControlador::abrirPastaNoTrabalho(TTrabalho& trabalho) {
  if (FSessao.pasta.isEmpty()) carregarDadosCliente(trabalho);
  // In corrupted-database mode the folder is not opened; the window is asked for a name instead.
  if (FSessao.baseCorrompida) {
    emit pedirNomeBaseCorrompida();
    return;
  }
  // Posted to this object's thread when the job runs elsewhere, so FEstado is changed only on the
  // controller's thread.
  QMetaObject::invokeMethod(this, [this] { FEstado.pastaAberta = true; });
  mostrarPastaNoTrabalho(trabalho);
}

bool TControlador::atualizarLista(TRetorno<QList<TItemRemoto>> retorno) {
  return executarCom(
      QStringLiteral("Atualizando a lista..."),
      [this](TTrabalho& trabalho) { return atualizarNoTrabalho(trabalho); }, std::move(retorno));
}

QList<TItemRemoto> TControlador::atualizarNoTrabalho(TTrabalho& trabalho) {
  // Cleared before the folder is opened, so when the listing fails the window is left with an
  // empty list.
  emit listaLimpa();
  QList<TItemRemoto> itens;
  naPastaCliente(trabalho, [this, &itens] {
    itens = FArmazenamento->listar();
    emit listagem(itens);
  });
  return itens;
}

void TControlador::mostrarPastaNoTrabalho(TTrabalho& trabalho) {
  // With the listing hidden, only the folder is opened, under the same failure handling, and
  // nothing is listed.
  if (FListagemVisivel)
    atualizarNoTrabalho(trabalho);
  else
    naPastaCliente(trabalho, [] {});
}

// Any failure ends the session: the user connects again, told why the server or the service
// refused.
void TControlador::naPastaCliente(TTrabalho& trabalho, const std::function<void()>& depois) {
  try {
    criarPastaCliente(trabalho);
    depois();
  } catch (const ECancelado&) {
    // Cancellation passes through as it is, so a cancelled job leaves the storage connected.
    throw;
  } catch (const Exception& e) {
    falharAtualizacao(e.mensagem());
  } catch (const std::exception& e) {
    falharAtualizacao(QString::fromLocal8Bit(e.what()));
  }
}

void TControlador::falharAtualizacao(const QString& motivo) {
  // Disconnects before throwing, so the user must connect again; the message names the storage and
  // carries the reason.
  FArmazenamento->desconectar();
  throw EFalhaUsuario(TMotivoFalha::Rede,
                      QStringLiteral("Erro ao atualizar a pasta. %1 desconectado\n%2")
                          .arg(nomeArmazenamento(), motivo));
}
