// The use cases as the window and the command line call them, without widgets: each one's typed
// result, what it left in the storage and on disk, and the questions it asked, for the answers a
// user gave. The storage is the in-memory one; the client is a real database's.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <deque>

#include "comum/arquivos_teste.h"
#include "comum/dialogos_roteiro.h"
#include "comum/firebird_teste.h"
#include "comum/instalacao_teste.h"
#include "comum/nome_caso.h"
#include "controller/controlador.h"
#include "controller/envio_automatico.h"
#include "controller/falhas.h"
#include "storage/armazenamento_memoria.h"
#include "tests/app/instalacao_teste.h"

namespace {

using TComo = TResultadoEnvio::TComo;

const QString PastaDoCliente = QStringLiteral("/cidades/SAO_JOAO_DALIANCA-GO/PM/QMRT");
const QString Nome = QStringLiteral("qmrt_backup.fbk");
const QByteArray Antigo = "o que estava lá";
const QByteArray Novo = DadosAleatorios(70000, 5);

class CasosUso : public ::testing::Test {
 protected:
  CasosUso() : controlador(FInstalacao.instalacao(), roteiro, nullptr) {}

  void SetUp() override {
    banco.prepararImplantacao(FInstalacao.pastaPrograma());
    memoria->conectar();
    controlador.usarArmazenamento(memoria);
  }

  void instalarCliente() {
    InstalarClienteQMRT(banco, FInstalacao.pastaPrograma(),
                        local.filePath(QStringLiteral("dados")));
  }

  QString arquivoLocal(const QString& nome, const QByteArray& dados) const {
    QString caminho = local.filePath(nome);
    GravarArquivo(caminho, dados);
    return caminho;
  }

  // Starts the use case with a retorno and waits for it; its end.
  template <class R>
  TDesfecho<R> rodar(const std::function<bool(TRetorno<R>)>& iniciar) {
    std::optional<TDesfecho<R>> desfecho;
    QEventLoop laco;
    QTimer::singleShot(30000, &laco, &QEventLoop::quit);
    const bool iniciado = iniciar([&](const TDesfecho<R>& fim) {
      desfecho = fim;
      laco.quit();
    });
    EXPECT_TRUE(iniciado) << "o caso de uso não começou";
    if (iniciado && !desfecho) laco.exec();
    if (!desfecho) throw std::runtime_error("o caso de uso não terminou");
    return *desfecho;
  }

  TDesfecho<TResultadoEnvio> enviar(const TPedidoEnvio& pedido) {
    return rodar<TResultadoEnvio>([&](TRetorno<TResultadoEnvio> retorno) {
      return controlador.enviar(pedido, std::move(retorno));
    });
  }

  // The failure's exit code on the command line; 0 when it went well.
  template <class R>
  static int codigo(const TDesfecho<R>& desfecho) {
    return desfecho.falha ? static_cast<int>(DesfechoDe(desfecho.falha).motivo) : 0;
  }

  TInstalacaoTeste FInstalacao;
  TServidorFirebirdTeste banco;
  QTemporaryDir local;
  TDialogosRoteiro roteiro;
  std::shared_ptr<TArmazenamentoMemoria> memoria = std::make_shared<TArmazenamentoMemoria>();
  TControlador controlador;
};

template <class TCaso>
std::string NomeDoCaso(const ::testing::TestParamInfo<TCaso>& caso) {
  return NomeDeCaso(QLatin1String(caso.param.caso));
}

// --- Uploads: the replace policy and the user's answer

struct TCasoEnvio {
  const char* caso;
  std::deque<bool> respostas;
  TSubstituicao substituicao;
  TComo como;
  bool existe;  // a file of its name is in the client folder
  bool fica;    // the folder holds the new bytes after; otherwise the old ones
};

void PrintTo(const TCasoEnvio& caso, std::ostream* saida) {
  *saida << caso.caso;
}

class EnvioTabela : public CasosUso, public ::testing::WithParamInterface<TCasoEnvio> {};

TEST_P(EnvioTabela, ResultadoConformeAPoliticaEAResposta) {
  const TCasoEnvio& caso = GetParam();
  instalarCliente();
  if (caso.existe) memoria->colocar(PastaDoCliente + u'/' + Nome, Antigo);
  roteiro.respostas = caso.respostas;

  const TDesfecho<TResultadoEnvio> fim =
      enviar({arquivoLocal(Nome, Novo), false, caso.substituicao});

  ASSERT_FALSE(fim.falha) << DesfechoDe(fim.falha).texto.value_or(QString()).toStdString();
  EXPECT_EQ(fim.resultado->como, caso.como);
  EXPECT_EQ(fim.resultado->nome, Nome);
  EXPECT_EQ(memoria->arquivo(PastaDoCliente + u'/' + Nome), caso.fica ? Novo : Antigo);
  EXPECT_EQ(roteiro.perguntas.size(), caso.respostas.size());
  EXPECT_TRUE(roteiro.respostas.empty());
}

const TCasoEnvio CasosEnvio[] = {
    {"pasta sem o arquivo", {}, TSubstituicao::Perguntar, TComo::Enviado, false, true},
    {"usuario aceita substituir", {true}, TSubstituicao::Perguntar, TComo::Enviado, true, true},
    {"usuario recusa substituir", {false}, TSubstituicao::Perguntar, TComo::Mantido, true, false},
    {"manter sem perguntar", {}, TSubstituicao::Manter, TComo::Mantido, true, false},
    {"substituir sem perguntar", {}, TSubstituicao::Substituir, TComo::Enviado, true, true},
};
INSTANTIATE_TEST_SUITE_P(Casos, EnvioTabela, ::testing::ValuesIn(CasosEnvio),
                         NomeDoCaso<TCasoEnvio>);

// --- Downloads: the local file already there

struct TCasoDownload {
  const char* caso;
  std::deque<bool> respostas;
  TSubstituicao substituicao;
  bool localExiste;
  bool baixado;
};

void PrintTo(const TCasoDownload& caso, std::ostream* saida) {
  *saida << caso.caso;
}

class DownloadTabela : public CasosUso, public ::testing::WithParamInterface<TCasoDownload> {};

TEST_P(DownloadTabela, ArquivoLocalConformeAPoliticaEAResposta) {
  const TCasoDownload& caso = GetParam();
  instalarCliente();
  memoria->colocar(PastaDoCliente + u'/' + Nome, Novo);
  const QString destino = local.filePath(QStringLiteral("de_volta.fbk"));
  if (caso.localExiste) GravarArquivo(destino, Antigo);
  roteiro.respostas = caso.respostas;

  const TDesfecho<TResultadoDownload> fim =
      rodar<TResultadoDownload>([&](TRetorno<TResultadoDownload> retorno) {
        return controlador.baixar({Nome, destino, caso.substituicao}, std::move(retorno));
      });

  ASSERT_FALSE(fim.falha);
  EXPECT_EQ(fim.resultado->baixado, caso.baixado);
  EXPECT_EQ(LerArquivo(destino), caso.baixado ? Novo : Antigo);
  EXPECT_EQ(roteiro.perguntas.size(), caso.respostas.size());
}

const TCasoDownload CasosDownload[] = {
    {"sem arquivo local", {}, TSubstituicao::Perguntar, false, true},
    {"usuario aceita substituir", {true}, TSubstituicao::Perguntar, true, true},
    {"usuario recusa substituir", {false}, TSubstituicao::Perguntar, true, false},
    {"manter sem perguntar", {}, TSubstituicao::Manter, true, false},
};
INSTANTIATE_TEST_SUITE_P(Casos, DownloadTabela, ::testing::ValuesIn(CasosDownload),
                         NomeDoCaso<TCasoDownload>);

// --- Failures reach the caller's retorno, with what the command line makes of them

TEST_F(CasosUso, FalhasChegamAoRetornoComSeuCodigo) {
  instalarCliente();
  const TDesfecho<TResultadoEnvio> semCodigo =
      enviar({arquivoLocal(QStringLiteral("backup.fbk"), Novo)});
  EXPECT_EQ(codigo(semCodigo), static_cast<int>(TMotivoFalha::EntradaInvalida));
  EXPECT_FALSE(semCodigo.resultado);
  EXPECT_FALSE(memoria->existePasta(PastaDoCliente));

  const QString destino = local.filePath(QStringLiteral("nao_existe.fbk"));
  const TDesfecho<TResultadoDownload> ausente =
      rodar<TResultadoDownload>([&](TRetorno<TResultadoDownload> retorno) {
        return controlador.baixar({QStringLiteral("nao_existe.fbk"), destino}, std::move(retorno));
      });
  EXPECT_EQ(codigo(ausente), static_cast<int>(TMotivoFalha::EntradaInvalida));
  EXPECT_FALSE(QFile::exists(destino));
  // The window heard each failure too, for its one handler; both ended the job.
  EXPECT_FALSE(controlador.estado().ocupado);
}

// The listing is the result; the nightly upload finds what the last run sent unchanged.
TEST_F(CasosUso, ListaEEnvioNoturnoDevolvemOQueAcharam) {
  instalarCliente();
  memoria->colocar(PastaDoCliente + QStringLiteral("/outro.zip"), Antigo);
  const TDesfecho<QList<TItemRemoto>> lista =
      rodar<QList<TItemRemoto>>([&](TRetorno<QList<TItemRemoto>> retorno) {
        return controlador.atualizarLista(std::move(retorno));
      });
  ASSERT_TRUE(lista.resultado);
  ASSERT_EQ(lista.resultado->size(), 1);
  EXPECT_EQ(lista.resultado->first().nome, QStringLiteral("outro.zip"));

  // Written a while before the run, as a nightly backup is (the record keeps whole seconds).
  const QString backup = arquivoLocal(Nome, DadosBackup(40000, 6));
  QFile arquivo(backup);
  ASSERT_TRUE(arquivo.open(QIODevice::ReadWrite));
  arquivo.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
  arquivo.close();
  const auto noturno = [&] {
    return rodar<TResultadoEnvio>([&](TRetorno<TResultadoEnvio> retorno) {
      return controlador.enviarSeNovo(backup, false, 0, std::move(retorno));
    });
  };
  EXPECT_EQ(noturno().resultado->como, TComo::Enviado);
  RegistrarUltimoEnvio(FInstalacao.configuracao(), backup, ResultadoConferido);
  EXPECT_EQ(noturno().resultado->como, TComo::JaNoDestino);
}

// With no system beside the program the client is unknown: the upload goes under a name of its
// own, which the result gives.
TEST_F(CasosUso, SemSistemaEnviaComNomeProprio) {
  const TDesfecho<TResultadoEnvio> fim = enviar({arquivoLocal(Nome, Novo)});
  ASSERT_TRUE(fim.resultado);
  EXPECT_EQ(fim.resultado->como, TComo::ComoBaseCorrompida);
  EXPECT_TRUE(fim.resultado->nome.endsWith(u'_' + Nome)) << fim.resultado->nome.toStdString();
  EXPECT_EQ(memoria->arquivo(QStringLiteral("/cidades/_corrompida/") + fim.resultado->nome), Novo);
}

}  // namespace
