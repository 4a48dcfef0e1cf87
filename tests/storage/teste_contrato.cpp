// The storage contract, one suite for every implementation: the in-memory one, the FTP session
// against pyftpdlib and vsftpd, and the three drives against their stand-ins. What a case asks is
// what the program relies on, whatever the storage.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include <QJsonArray>

#include "cloud/fabrica_nuvem.h"
#include "cloud/provedor_nuvem.h"
#include "comum/acompanhamento_teste.h"
#include "comum/arquivos_teste.h"
#include "comum/diario_teste.h"
#include "comum/ftp_teste.h"
#include "comum/nuvem_teste.h"
#include "comum/vsftpd_teste.h"
#include "storage/armazenamento_memoria.h"
#include "storage/nome_remoto.h"
#include "tests/cloud/provedores_teste.h"
#include "transfer/armazenamento_ftp.h"

namespace {

constexpr qint64 MiB = qint64{1024} * 1024;

// The kind of the storage failure the operation raised; none when it raised none.
std::optional<TTipoFalha> tipoDaFalha(const std::function<void()>& operacao) {
  try {
    operacao();
  } catch (const EArmazenamento& e) {
    return e.tipo();
  }
  return std::nullopt;
}

// One implementation as the suite drives it: new sessions on the same remote place, a folder of
// the test's own in it, and a session whose next upload loses its connection midway.
class IBancada {
 public:
  virtual ~IBancada() = default;
  virtual std::shared_ptr<IArmazenamentoRemoto> conectar() = 0;
  virtual std::shared_ptr<IArmazenamentoRemoto> conectarComQueda(TAcompanhamentoTeste& aviso) = 0;
  // Big enough that the drop lands midway.
  virtual qint64 tamanhoQueda() const { return 3 * MiB + 7; }
  QString raiz;  // the test's folder, made by the first abrirPasta
};

class TBancadaMemoria : public IBancada {
 public:
  TBancadaMemoria() { raiz = QStringLiteral("/contrato/memoria"); }
  std::shared_ptr<IArmazenamentoRemoto> conectar() override {
    FMemoria->conectar();
    return FMemoria;
  }
  std::shared_ptr<IArmazenamentoRemoto> conectarComQueda(TAcompanhamentoTeste&) override {
    FMemoria->derrubarNaProxima();
    return conectar();
  }

 private:
  std::shared_ptr<TArmazenamentoMemoria> FMemoria = std::make_shared<TArmazenamentoMemoria>();
};

// A folder of the test's own under the server's home, emptied first through the file system.
QString raizFTP(const QString& home, const char* servidor) {
  const QString nome =
      QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
          .section(u'/', 0, 0);
  QString raiz = QStringLiteral("/contrato/%1_%2").arg(nome, QLatin1String(servidor));
  QDir(home + raiz).removeRecursively();
  return raiz;
}

class TBancadaPyftpdlib : public IBancada {
 public:
  TBancadaPyftpdlib() { raiz = raizFTP(FServidores.home, "pyftpdlib"); }
  std::shared_ptr<IArmazenamentoRemoto> conectar() override {
    return sessao(FServidores.portaSimples);
  }
  // This server cuts each session 1 MiB into the first transfer of each file.
  std::shared_ptr<IArmazenamentoRemoto> conectarComQueda(TAcompanhamentoTeste&) override {
    return sessao(FServidores.portaQueda);
  }

 private:
  std::shared_ptr<IArmazenamentoRemoto> sessao(quint16 porta) const {
    TConfiguracaoSessaoFTP configuracao;
    configuracao.host = QStringLiteral("localhost");
    configuracao.porta = porta;
    configuracao.usuario = FServidores.usuario;
    configuracao.senha = FServidores.senhaUsuario;
    auto ftp = std::make_shared<TArmazenamentoFTP>();
    ftp->conectar(configuracao, QStringLiteral("localhost"));
    return ftp;
  }
  TServidoresFTPTeste FServidores;
};

class TBancadaVsftpd : public IBancada {
 public:
  TBancadaVsftpd() { raiz = raizFTP(FVsftpd.home, "vsftpd"); }
  std::shared_ptr<IArmazenamentoRemoto> conectar() override {
    TConfiguracaoSessaoFTP configuracao;
    configuracao.host = QStringLiteral("localhost");
    configuracao.porta = FVsftpd.porta;
    configuracao.usuario = FVsftpd.usuario;
    configuracao.senha = FVsftpd.senhaUsuario;
    configuracao.tls = TModoTLS::Explicito;
    configuracao.certificadoCA = FVsftpd.certificadoCA;
    auto ftp = std::make_shared<TArmazenamentoFTP>();
    ftp->conectar(configuracao, QStringLiteral("localhost"));
    return ftp;
  }
  // The server's session processes die 1 MiB in, once.
  std::shared_ptr<IArmazenamentoRemoto> conectarComQueda(TAcompanhamentoTeste& aviso) override {
    aviso.aoAvancar = [this, &aviso](qint64 feito) {
      if (feito < MiB) return;
      aviso.aoAvancar = nullptr;
      FVsftpd.derrubarSessoes();
    };
    return conectar();
  }

 private:
  TVsftpd FVsftpd;
};

// A drive against a stand-in of its own; its tokens from one browser authorization.
class TBancadaDrive : public IBancada {
 public:
  explicit TBancadaDrive(const TDriveTeste& drive) : FDrive(drive) {
    raiz = QStringLiteral("/contrato");
  }
  std::shared_ptr<IArmazenamentoRemoto> conectar() override {
    std::shared_ptr<IZEVCloudFNC> cloud =
        CriarCloud(FDrive.tipo, FNuvem.enderecos(), FPasta.path());
    cloud->SetAppKey(FNuvem.chave);
    cloud->SetAppSecret(FNuvem.segredo);
    cloud->SetPortaCallback(PortaLivre());
    TInteracaoTeste interacao(FNuvem.certificadoCA);
    if (!ConectarNoTeste(*cloud, interacao)) throw std::runtime_error("drive não conectado");
    return cloud;
  }
  // The stand-in drops the connection of one upload part after storing it.
  std::shared_ptr<IArmazenamentoRemoto> conectarComQueda(TAcompanhamentoTeste&) override {
    auto cloud = conectar();
    FNuvem.controlar(
        {{QStringLiteral("falhas"),
          QJsonArray{QJsonObject{{QStringLiteral("rota"), QLatin1String(FDrive.rotaParte)},
                                 {QStringLiteral("tipo"), QStringLiteral("cortar")},
                                 {QStringLiteral("vezes"), 1}}}}});
    return cloud;
  }
  qint64 tamanhoQueda() const override { return 24 * MiB + 7; }

 private:
  TDriveTeste FDrive;
  TNuvemTeste FNuvem;
  QTemporaryDir FPasta;
};

struct TImplementacao {
  const char* nome;
  std::function<std::unique_ptr<IBancada>()> criar;
};

void PrintTo(const TImplementacao& implementacao, std::ostream* saida) {
  *saida << implementacao.nome;
}

std::string NomeDoCaso(const ::testing::TestParamInfo<TImplementacao>& caso) {
  return caso.param.nome;
}

class Contrato : public ::testing::TestWithParam<TImplementacao> {
 protected:
  void SetUp() override {
    bancada = GetParam().criar();
    armazenamento = bancada->conectar();
    armazenamento->setAcompanhamento(&aviso);
    armazenamento->abrirPasta(bancada->raiz);
  }
  void TearDown() override {
    if (armazenamento) armazenamento->setAcompanhamento(nullptr);
  }

  QString local(const QString& nome, const QByteArray& conteudo) const {
    QString caminho = pasta.filePath(nome);
    GravarArquivo(caminho, conteudo);
    return caminho;
  }
  QStringList nomes() const {
    QStringList lista;
    for (const TItemRemoto& item : armazenamento->listar()) lista << item.nome;
    lista.sort();
    return lista;
  }
  // A new session on the same place, in the test's folder.
  void reconectar() {
    armazenamento->setAcompanhamento(nullptr);
    armazenamento = bancada->conectar();
    armazenamento->abrirPasta(bancada->raiz);
  }

  std::unique_ptr<IBancada> bancada;
  std::shared_ptr<IArmazenamentoRemoto> armazenamento;
  TAcompanhamentoTeste aviso;
  QTemporaryDir pasta;
};

TEST_P(Contrato, CadeiaDePastasFeitaUmaVezEListadaDeCima) {
  const QString cliente = bancada->raiz + QStringLiteral("/cidades/SAO_PAULO-SP/PM");
  armazenamento->abrirPasta(cliente);
  armazenamento->abrirPasta(cliente);
  armazenamento->enviar(local(QStringLiteral("a"), "a"), QStringLiteral("qmrt.fbk"));
  EXPECT_EQ(nomes(), QStringList{QStringLiteral("qmrt.fbk")});
  armazenamento->abrirPasta(bancada->raiz + QStringLiteral("/cidades/SAO_PAULO-SP"));
  const QList<TItemRemoto> itens = armazenamento->listar();
  if (!armazenamento->capacidades().listaPastas) {
    EXPECT_TRUE(itens.isEmpty());
  } else {
    ASSERT_EQ(itens.size(), 1);
    EXPECT_EQ(itens[0].nome, QStringLiteral("PM"));
    EXPECT_TRUE(itens[0].pasta);
  }
  armazenamento->abrirPasta(cliente);
  EXPECT_EQ(nomes(), QStringList{QStringLiteral("qmrt.fbk")});
}

TEST_P(Contrato, EnviaListaESubstituiInteiro) {
  const QByteArray primeiro = DadosAleatorios(MiB + 3, 1);
  const QByteArray segundo = DadosAleatorios(2 * MiB + 5, 2);
  armazenamento->enviar(local(QStringLiteral("1"), primeiro), QStringLiteral("base d'água.fbk"));
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("base d'água.fbk")), primeiro.size());
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("outra.fbk")), -1);
  armazenamento->enviar(local(QStringLiteral("2"), segundo), QStringLiteral("base d'água.fbk"));
  const QList<TItemRemoto> itens = armazenamento->listar();
  ASSERT_EQ(itens.size(), 1);
  EXPECT_EQ(itens[0].nome, QStringLiteral("base d'água.fbk"));
  EXPECT_EQ(itens[0].tamanho, segundo.size());
  EXPECT_FALSE(itens[0].pasta);
  reconectar();
  const QString baixado = pasta.filePath(QStringLiteral("baixado"));
  armazenamento->baixar(QStringLiteral("base d'água.fbk"), baixado);
  EXPECT_TRUE(LerArquivo(baixado) == segundo);
}

// The download is the same bytes, replaces a local file of that name whole, and tells its
// progress up to the whole size.
TEST_P(Contrato, BaixaOsMesmosBytesSobreOArquivoLocal) {
  const QByteArray dados = DadosAleatorios(3 * MiB + 7, 3);
  armazenamento->enviar(local(QStringLiteral("origem"), dados), QStringLiteral("qmrt.7z"));
  const QString destino = local(QStringLiteral("destino"), "antigo");
  aviso.eventos.clear();
  armazenamento->baixar(QStringLiteral("qmrt.7z"), destino);
  EXPECT_TRUE(LerArquivo(destino) == dados);
  ASSERT_GE(aviso.eventos.size(), 3);
  EXPECT_EQ(aviso.eventos.first().tipo, 'I');
  EXPECT_EQ(aviso.eventos.first().sentido, TSentido::Recebimento);
  EXPECT_EQ(aviso.eventos.last().tipo, 'F');
  EXPECT_EQ(aviso.eventos[aviso.eventos.size() - 2].valor, dados.size());
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files | QDir::Hidden),
            QStringList({"destino", "origem"}));
}

// A name that is not there fails as such, to delete and to download.
TEST_P(Contrato, ExcluiEONomeQueNaoHaEErro) {
  armazenamento->enviar(local(QStringLiteral("a"), "a"), QStringLiteral("a.zip"));
  armazenamento->enviar(local(QStringLiteral("b"), "b"), QStringLiteral("b.zip"));
  armazenamento->excluir(QStringLiteral("a.zip"));
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("a.zip")), -1);
  EXPECT_EQ(nomes(), QStringList{QStringLiteral("b.zip")});
  EXPECT_EQ(tipoDaFalha([&] { armazenamento->excluir(QStringLiteral("a.zip")); }),
            TTipoFalha::NaoEncontrado);
  EXPECT_EQ(tipoDaFalha([&] {
              armazenamento->baixar(QStringLiteral("a.zip"), pasta.filePath(QStringLiteral("x")));
            }),
            TTipoFalha::NaoEncontrado);
  EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("x"))));
}

TEST_P(Contrato, LinkDeCadaArquivoERepetirDaOMesmo) {
  armazenamento->enviar(local(QStringLiteral("a"), "a"), QStringLiteral("a.zip"));
  armazenamento->enviar(local(QStringLiteral("b"), "b"), QStringLiteral("b.zip"));
  const QString link = armazenamento->linkCompartilhado(QStringLiteral("a.zip"));
  EXPECT_TRUE(link.startsWith(QStringLiteral("http"))) << link.toStdString();
  EXPECT_NE(armazenamento->linkCompartilhado(QStringLiteral("b.zip")), link);
  EXPECT_EQ(armazenamento->linkCompartilhado(QStringLiteral("a.zip")), link);
}

// A storage that offers a hash tells a file of the same size and other bytes from the one it
// holds; one that says it always does (the drives) never fails to. One that offers none says so
// for both.
TEST_P(Contrato, MesmoConteudoSoComOsMesmosBytes) {
  const QByteArray dados = DadosAleatorios(MiB + 3, 8);
  QByteArray outros = dados;
  outros[MiB] = static_cast<char>(outros[MiB] ^ 1);
  armazenamento->enviar(local(QStringLiteral("a"), dados), QStringLiteral("base.fbk"));
  const std::optional<bool> iguais =
      armazenamento->mesmoConteudo(local(QStringLiteral("a"), dados), QStringLiteral("base.fbk"));
  const std::optional<bool> diferentes =
      armazenamento->mesmoConteudo(local(QStringLiteral("b"), outros), QStringLiteral("base.fbk"));
  if (armazenamento->capacidades().hashSempre) {
    ASSERT_TRUE(iguais.has_value());
  }
  ASSERT_EQ(iguais.has_value(), diferentes.has_value());
  if (iguais) {
    EXPECT_TRUE(*iguais);
    EXPECT_FALSE(*diferentes);
  }
}

// An upload that replaces a file keeps the replaced one as the newest older copy beside it, the
// oldest going; a storage whose service keeps versions of its own leaves nothing beside it.
TEST_P(Contrato, SubstituidoFicaComoCopiaAnteriorOuComOServico) {
  armazenamento->setGeracoes(2);
  QList<QByteArray> versoes;
  for (int versao = 0; versao < 4; ++versao) {
    versoes << DadosAleatorios(1000 + versao, 20 + versao);
    armazenamento->enviar(local(QStringLiteral("v"), versoes.last()), QStringLiteral("base.fbk"));
  }
  const QString baixado = pasta.filePath(QStringLiteral("baixado"));
  armazenamento->baixar(QStringLiteral("base.fbk"), baixado);
  EXPECT_TRUE(LerArquivo(baixado) == versoes[3]);
  if (armazenamento->capacidades().guardaVersoes) {
    EXPECT_EQ(nomes(), QStringList{QStringLiteral("base.fbk")});
    return;
  }
  EXPECT_EQ(nomes(), QStringList({"base.anterior-1.fbk", "base.anterior-2.fbk", "base.fbk"}));
  for (int numero : {1, 2}) {
    armazenamento->baixar(GeracaoAnterior(QStringLiteral("base.fbk"), numero), baixado);
    EXPECT_TRUE(LerArquivo(baixado) == versoes[3 - numero]) << numero;
  }
}

// Cancelled 1 MiB in, either way: the operation ends with ECancelado, the remote file and the
// local one are as they were; a new session then works as before.
TEST_P(Contrato, CancelarNoMeioNaoDeixaNadaPelaMetade) {
  const QByteArray antigo = DadosAleatorios(1000, 4);
  const QByteArray novo = DadosAleatorios(4 * MiB + 1, 5);
  armazenamento->enviar(local(QStringLiteral("antigo"), antigo), QStringLiteral("base.fbk"));
  aviso.cancelarApos(MiB);
  EXPECT_THROW(
      armazenamento->enviar(local(QStringLiteral("novo"), novo), QStringLiteral("base.fbk")),
      ECancelado);
  armazenamento->setAcompanhamento(nullptr);

  reconectar();
  const QString destino = pasta.filePath(QStringLiteral("destino"));
  armazenamento->baixar(QStringLiteral("base.fbk"), destino);
  EXPECT_TRUE(LerArquivo(destino) == antigo);
  armazenamento->enviar(local(QStringLiteral("novo"), novo), QStringLiteral("grande.fbk"));

  TAcompanhamentoTeste cancelado;
  cancelado.cancelarApos(MiB);
  armazenamento->setAcompanhamento(&cancelado);
  EXPECT_THROW(armazenamento->baixar(QStringLiteral("grande.fbk"), destino), ECancelado);
  armazenamento->setAcompanhamento(nullptr);
  EXPECT_TRUE(LerArquivo(destino) == antigo);

  reconectar();
  EXPECT_EQ(nomes(), QStringList({"base.fbk", "grande.fbk"}));
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("grande.fbk")), novo.size());
}

// A connection lost midway: the storage either finishes the file whole (resuming) or fails with
// an error; the file at the target is never a mix.
TEST_P(Contrato, ConexaoCaidaTerminaInteiroOuFalhaSemTocarNoAlvo) {
  const QByteArray antigo = DadosAleatorios(1000, 6);
  const QByteArray novo = DadosAleatorios(bancada->tamanhoQueda(), 7);
  armazenamento->enviar(local(QStringLiteral("antigo"), antigo), QStringLiteral("base.fbk"));
  armazenamento->setAcompanhamento(nullptr);
  TAcompanhamentoTeste queda;
  armazenamento = bancada->conectarComQueda(queda);
  armazenamento->setAcompanhamento(&queda);
  armazenamento->abrirPasta(bancada->raiz);
  bool enviado = true;
  try {
    armazenamento->enviar(local(QStringLiteral("novo"), novo), QStringLiteral("base.fbk"));
  } catch (const Exception& e) {
    enviado = false;
    EXPECT_FALSE(e.mensagem().isEmpty());
  }
  armazenamento->setAcompanhamento(nullptr);
  reconectar();
  const QString destino = pasta.filePath(QStringLiteral("destino"));
  armazenamento->baixar(QStringLiteral("base.fbk"), destino);
  EXPECT_TRUE(LerArquivo(destino) == (enviado ? novo : antigo)) << "enviado: " << enviado;
  EXPECT_EQ(nomes(), QStringList{QStringLiteral("base.fbk")});
}

const TImplementacao Pyftpdlib{"Pyftpdlib", [] { return std::make_unique<TBancadaPyftpdlib>(); }};
const TImplementacao Vsftpd{"Vsftpd", [] { return std::make_unique<TBancadaVsftpd>(); }};

// The commands an FTP session sends, read from the diagnostic log: on a slow line each is a round
// trip, and each operation sends only what its checks need.
class ComandosFTP : public Contrato {
 protected:
  // The verbs sent since the last call.
  QStringList enviados() {
    const QStringList linhas = diario.linhas();
    QStringList verbos;
    for (const QString& linha : linhas.mid(lidas)) {
      const qsizetype marca = linha.indexOf(QLatin1String(" FTP > "));
      if (marca >= 0) verbos << linha.mid(marca + 7).section(u' ', 0, 0);
    }
    lidas = linhas.size();
    return verbos;
  }

  TDiarioTeste diario;
  qsizetype lidas = 0;
};

// An existing client folder is entered in one CWD. An upload asks its temporary's size (to resume
// one), sends, checks the size and renames; SIZE needs no TYPE once the session is in binary, and
// again after a listing; a download asks the time, not the size it was just told.
TEST_P(ComandosFTP, CadaOperacaoPedeSoOQueSuaConferenciaPrecisa) {
  const QString cliente = bancada->raiz + QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT");
  armazenamento->abrirPasta(cliente);
  armazenamento->setAcompanhamento(nullptr);
  armazenamento = bancada->conectar();
  enviados();
  armazenamento->abrirPasta(cliente);
  EXPECT_EQ(enviados(), QStringList{QStringLiteral("CWD")});

  const QByteArray dados = DadosAleatorios(MiB, 4);
  armazenamento->enviar(local(QStringLiteral("origem"), dados), QStringLiteral("qmrt.fbk"));
  EXPECT_EQ(enviados(),
            QStringList({"TYPE", "SIZE", "EPSV", "TYPE", "STOR", "SIZE", "RNFR", "RNTO"}));
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("qmrt.fbk")), dados.size());
  EXPECT_EQ(enviados(), QStringList{QStringLiteral("SIZE")});
  const QString destino = pasta.filePath(QStringLiteral("baixado"));
  armazenamento->baixar(QStringLiteral("qmrt.fbk"), destino);
  EXPECT_EQ(enviados(), QStringList({"MDTM", "EPSV", "RETR"}));
  EXPECT_TRUE(LerArquivo(destino) == dados);

  ASSERT_EQ(armazenamento->listar().size(), 1);
  EXPECT_EQ(armazenamento->tamanho(QStringLiteral("qmrt.fbk")), dados.size());
  EXPECT_EQ(enviados().mid(3), QStringList({"TYPE", "SIZE"}));
}

INSTANTIATE_TEST_SUITE_P(Servidores, ComandosFTP, ::testing::Values(Pyftpdlib, Vsftpd), NomeDoCaso);

INSTANTIATE_TEST_SUITE_P(
    Implementacoes, Contrato,
    ::testing::Values(
        TImplementacao{"Memoria", [] { return std::make_unique<TBancadaMemoria>(); }}, Pyftpdlib,
        Vsftpd,
        TImplementacao{"Dropbox", [] { return std::make_unique<TBancadaDrive>(Drives[0]); }},
        TImplementacao{"GoogleDrive", [] { return std::make_unique<TBancadaDrive>(Drives[1]); }},
        TImplementacao{"OneDrive", [] { return std::make_unique<TBancadaDrive>(Drives[2]); }}),
    NomeDoCaso);

}  // namespace
