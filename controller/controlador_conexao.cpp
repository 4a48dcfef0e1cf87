// Connecting: the maker's FTP server, the user's own, or a cloud drive; the new session replaces
// the one in use. And the cloud manual, which tells how to register a drive's key.
#include <QSaveFile>

#include "cloud/fabrica_nuvem.h"
#include "controller/conector_ftp.h"
#include "controller/controlador.h"
#include "controller/falhas.h"
#include "net/cliente_http.h"
#include "settings/implantacao.h"

namespace {

const QString CaminhoManual = QStringLiteral("/Web/ZEV/downloadfiles/Manuais/ManualCloud.pdf");
const QString ArquivoManual = QStringLiteral("Manual de Integração com Cloud.pdf");

// The maker's web server: its host as [WEB] Host gives it, HTTPS unless it names a scheme.
QString enderecoManual(const TImplantacao& implantacao) {
  const QString host = implantacao.exigir(QStringLiteral("WEB"), QStringLiteral("Host"));
  const QString base =
      host.contains(QLatin1String("://")) ? host : QStringLiteral("https://") + host;
  return base + CaminhoManual;
}

// Lets a storage that is not (yet) the one in use report to the job while it works for it.
class TAcompanhado {
 public:
  TAcompanhado(IArmazenamentoRemoto& armazenamento, IAcompanhamento& acompanhamento)
      : FArmazenamento(armazenamento) {
    FArmazenamento.setAcompanhamento(&acompanhamento);
  }
  ~TAcompanhado() { FArmazenamento.setAcompanhamento(nullptr); }
  TAcompanhado(const TAcompanhado&) = delete;
  TAcompanhado& operator=(const TAcompanhado&) = delete;

 private:
  IArmazenamentoRemoto& FArmazenamento;
};

}  // namespace

bool TControlador::conectarFTPTamaskel(TRetorno<TFeito> retorno) {
  if (!livre()) return false;
  const TDadosFTP dados = TConectorFTP::DadosFabricante(FInstalacao.implantacao());
  return executarCom(
      QStringLiteral("Conectando..."),
      [this, dados](TTrabalho& trabalho) {
        conectarFTPNoTrabalho(trabalho, dados, TOrigemFTP::Fabricante);
      },
      std::move(retorno));
}

bool TControlador::conectarFTPExterno(TRetorno<TFeito> retorno) {
  if (!livre()) return false;
  const TDadosFTP dados = FInstalacao.configuracao().lerFTP();
  if (dados.url.isEmpty())
    throw EFalhaUsuario(TMotivoFalha::EntradaInvalida, QStringLiteral("FTP não configurado."));
  return executarCom(
      QStringLiteral("Conectando..."),
      [this, dados](TTrabalho& trabalho) {
        conectarFTPNoTrabalho(trabalho, dados, TOrigemFTP::Externo);
      },
      std::move(retorno));
}

// An FTP session in use ends first; a drive in use stays as it is until the new session is up,
// so a connect that fails leaves it working.
void TControlador::conectarFTPNoTrabalho(TTrabalho& trabalho, const TDadosFTP& dados,
                                         TOrigemFTP origem) {
  if (FArmazenamento != FDrive) FArmazenamento->desconectar();
  auto ftp = std::make_shared<TArmazenamentoFTP>();
  {
    const TAcompanhado acompanhado(*ftp, trabalho);
    TConectorFTP conector(
        FInstalacao, trabalho.dialogos(),
        [&trabalho](const QString& texto) { trabalho.registrar(texto); }, FDestinoExplicito);
    conector.ConectarFTP(*ftp, dados, origem);
  }
  trocarArmazenamento(ftp, trabalho);
  QMetaObject::invokeMethod(this, [this] { FEstado.sessaoIniciada = true; });
  trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                               QStringLiteral("FTP conectado com sucesso."));
  abrirPastaNoTrabalho(trabalho);
}

void TControlador::trocarArmazenamento(std::shared_ptr<IArmazenamentoRemoto> novo,
                                       TTrabalho& trabalho) {
  FArmazenamento->desconectar();
  FArmazenamento->setAcompanhamento(nullptr);
  FArmazenamento = std::move(novo);
  FArmazenamento->setAcompanhamento(&trabalho);
}

// --- Cloud drives

std::shared_ptr<IZEVCloudFNC> TControlador::criarDrive(const TDadosCloud& dados) const {
  std::shared_ptr<IZEVCloudFNC> drive =
      CriarCloud(dados.tipo, TEnderecosNuvem::daImplantacao(FInstalacao.implantacao()),
                 FInstalacao.pastaDados());
  drive->SetAppKey(dados.apiKey);
  drive->SetAppSecret(dados.apiSecret);
  drive->SetPortaCallback(dados.portaCallback);
  return drive;
}

// Connecting again to the drive in use, with the same key, keeps its session: the folders it
// found and its listing are not asked of the service again.
bool TControlador::conectarCloud(TRetorno<TFeito> retorno) {
  if (!livre()) return false;
  const TDadosCloud dados = FInstalacao.configuracao().lerCloud();
  if (FDrive && FArmazenamento == FDrive && FDrive->conectado() && dados == FDadosDrive) {
    driveConectado({FDrive, true, FDadosDrive, std::move(retorno)});
    return true;
  }
  return conectarDrive({criarDrive(dados), true, dados, std::move(retorno)});
}

// The tokens it obtains let a later connection to the same drive skip the browser.
void TControlador::testarCloud(const TDadosCloud& dados) {
  if (livre() && !dados.apiKey.isEmpty() && !dados.apiSecret.isEmpty())
    conectarDrive({criarDrive(dados), false, dados, {}});
}

// The stored tokens first; the browser only when they are missing or refused.
bool TControlador::conectarDrive(TConexaoDrive conexao) {
  auto conectado = std::make_shared<bool>(false);
  const std::shared_ptr<IZEVCloudFNC> drive = conexao.drive;
  return executar(
      QStringLiteral("Conectando..."),
      [drive, conectado](TTrabalho& trabalho) {
        const TAcompanhado acompanhado(*drive, trabalho);
        *conectado = drive->conectarComTokens();
      },
      [this, conectado, conexao = std::move(conexao)](const std::exception_ptr& falha) {
        if (falha) {
          if (conexao.retorno) conexao.retorno({std::nullopt, falha});
        } else if (*conectado) {
          driveConectado(conexao);
        } else if (!FInteracaoAutorizacao) {
          falharFora(std::make_exception_ptr(EFalhaUsuario(
                         TMotivoFalha::EntradaInvalida,
                         QStringLiteral(
                             "O Cloud ainda não foi autorizado neste computador: conecte-se uma "
                             "vez pela janela do programa (Conectar > Cloud)."))),
                     conexao.retorno);
        } else {
          autorizarNoNavegador(conexao);
        }
      });
}

// Waits in the event loop for the browser: the window stays whole, and "Cancelar" of the wait
// box or of the busy panel gives up.
void TControlador::autorizarNoNavegador(const TConexaoDrive& conexao) {
  const auto falhou = [this](const std::exception_ptr& erro, const TRetorno<TFeito>& retorno) {
    mudarEstado([](TEstadoControlador& estado) { estado.ocupado = false; });
    emit trabalhoTerminado(TFimTrabalho::Falhou);
    falharFora(erro, retorno);
  };
  FAutorizacao.reset(new TAutorizacaoNavegador(
      conexao.drive->consentimento(),
      [this, conexao, falhou](const std::optional<TCodigoAutorizacao>& codigo,
                              const std::exception_ptr& erro) {
        FAutorizacao.reset();
        if (erro) {
          falhou(erro, conexao.retorno);
        } else if (!codigo || FAoEncerrar) {
          mudarEstado([](TEstadoControlador& estado) { estado.ocupado = false; });
          emit nota(QStringLiteral("Autorização do Cloud não concluída."));
          emit trabalhoTerminado(TFimTrabalho::Cancelado);
          if (conexao.retorno)
            conexao.retorno({std::nullopt, std::make_exception_ptr(ECancelado())});
        } else {
          mudarEstado([](TEstadoControlador& estado) { estado.ocupado = false; });
          conectarComCodigo(conexao, *codigo);
        }
        if (FAoEncerrar && !FEstado.ocupado) std::exchange(FAoEncerrar, nullptr)();
      }));
  mudarEstado([](TEstadoControlador& estado) { estado.ocupado = true; });
  emit trabalhoIniciado(QStringLiteral("Aguardando autorização no navegador..."));
  try {
    FAutorizacao->iniciar(*FInteracaoAutorizacao);
  } catch (...) {
    FAutorizacao.reset();
    falhou(std::current_exception(), conexao.retorno);
  }
}

void TControlador::conectarComCodigo(TConexaoDrive conexao, const TCodigoAutorizacao& codigo) {
  const std::shared_ptr<IZEVCloudFNC> drive = conexao.drive;
  executar(
      QStringLiteral("Conectando..."),
      [drive, codigo](TTrabalho& trabalho) {
        const TAcompanhado acompanhado(*drive, trabalho);
        drive->conectarComCodigo(codigo);
      },
      [this, conexao = std::move(conexao)](const std::exception_ptr& falha) {
        if (!falha)
          driveConectado(conexao);
        else if (conexao.retorno)
          conexao.retorno({std::nullopt, falha});
      });
}

// The drive in use and the settings it was made from change together, once it is connected: a
// connection that failed or was cancelled leaves the one before as it was.
void TControlador::driveConectado(TConexaoDrive conexao) {
  if (!conexao.usar) {
    FDialogos.mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                       QStringLiteral("Cloud conectado com sucesso."));
    return;
  }
  executarCom(
      QStringLiteral("Abrindo a pasta do cliente..."),
      [this, drive = conexao.drive, dados = conexao.dados](TTrabalho& trabalho) {
        if (FArmazenamento != drive) trocarArmazenamento(drive, trabalho);
        FDrive = drive;
        FDadosDrive = dados;
        QMetaObject::invokeMethod(this, [this] { FEstado.sessaoIniciada = true; });
        trabalho.dialogos().mensagem(TTipoMensagem::Informacao, TituloAplicacao(),
                                     QStringLiteral("Cloud conectado com sucesso."));
        abrirPastaNoTrabalho(trabalho);
      },
      std::move(conexao.retorno));
}

// --- The manual

void TControlador::abrirManualCloud() {
  executar(QStringLiteral("Baixando o manual..."),
           [this](TTrabalho& trabalho) { baixarManualNoTrabalho(trabalho); });
}

// Fetched beside the target and put in its place only whole: a failure keeps the previous file.
void TControlador::baixarManualNoTrabalho(TTrabalho& trabalho) {
  const QString endereco = enderecoManual(FInstalacao.implantacao());
  const QString caminho = FInstalacao.pastaDados() + u'/' + ArquivoManual;
  const QString falha = QStringLiteral("Falha ao realizar download do arquivo ") + endereco;
  QSaveFile arquivo(caminho);
  if (!arquivo.open(QIODevice::WriteOnly)) throw EUserException(falha);
  TPedidoHttp pedido;
  pedido.url = endereco;
  pedido.destino = &arquivo;
  bool baixado = false;
  try {
    TClienteHttp cliente(
        FInstalacao.implantacao().valor(QStringLiteral("WEB"), QStringLiteral("CertificadoCA")));
    cliente.setCancelamento(&trabalho.cancelamento());
    baixado = cliente.executar(pedido).status == 200 && arquivo.commit();
  } catch (const ECancelado&) {
    throw;
  } catch (const Exception& e) {
    throw EUserException(falha + u'\n' + e.mensagem());
  }
  if (!baixado) throw EUserException(falha);
  trabalho.dialogos().abrirNoDesktop(QUrl::fromLocalFile(caminho));
}
