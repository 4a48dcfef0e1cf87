// A drive's operations against its stand-in: folders, listing, transfers, delete, links, and the
// failures the services answer with.
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>

#include "cloud/cliente_http.h"
#include "cloud/erro_nuvem.h"
#include "cloud/provedor_nuvem.h"
#include "provedores_teste.h"
#include "transfer/eventos_ftp.h"

namespace {

QByteArray aleatorio(qint64 tamanho) {
  QByteArray dados(tamanho, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(dados.data()),
                                        tamanho / static_cast<qint64>(sizeof(quint32)));
  return dados;
}

QJsonObject falha(const char* rota, const char* tipo, int vezes = 1) {
  return {{QStringLiteral("falhas"),
           QJsonArray{QJsonObject{{QStringLiteral("rota"), QLatin1String(rota)},
                                  {QStringLiteral("tipo"), QLatin1String(tipo)},
                                  {QStringLiteral("vezes"), vezes}}}}};
}

QStringList nomes(const TListaNuvem& lista) {
  QStringList nomes;
  for (const TItemRemoto& item : lista) nomes << item.nome;
  return nomes;
}

// Records the transfer's progress; may change the file being sent at the first step.
class TTrabalhoRegistrado : public IEventosTrabalhoFTP {
 public:
  void IdFTP1WorkBegin(TWorkMode, qint64 esperado) override { total = esperado; }
  void IdFTP1Work(TWorkMode, qint64 contagem) override {
    contagens << contagem;
    if (aoAvancar) std::exchange(aoAvancar, nullptr)();
  }
  void IdFTP1WorkEnd(TWorkMode) override { ++fins; }

  qint64 total = -1;
  QList<qint64> contagens;
  int fins = 0;
  std::function<void()> aoAvancar;
};

using Provedores = ProvedoresTeste;

// The client folder is found by its exact name wherever it lies in the root, never made twice,
// and entries are read from every page of a listing.
TEST_P(Provedores, CadeiaDePastasAchaOExistentePeloNomeExatoENaoDuplica) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  for (const char* nome : {"arquivo", "cidades antigas", "zeta"})
    cloud->criarPasta(std::nullopt, QLatin1String(nome));
  cloud->abrirPasta(QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT"));
  ASSERT_TRUE(cloud->GetLastFolder());
  EXPECT_EQ(cloud->GetLastFolder()->nome, QStringLiteral("QMRT"));

  cloud->abrirPasta(QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT"));
  const QStringList raiz = nomes(cloud->listarPasta(std::nullopt));
  EXPECT_EQ(raiz.count(QStringLiteral("cidades")), 1);
  EXPECT_EQ(raiz.size(), 4);
  const TItemNuvem cidades = cloud->localizarPasta(QStringLiteral("cidades"));
  ASSERT_TRUE(cidades);
  EXPECT_EQ(nomes(cloud->listarPasta(cidades)), QStringList{QStringLiteral("SAO_PAULO-SP")});
}

// Drives that keep several folders of one name: the oldest is the client's.
TEST_P(Provedores, PastaRepetidaUsaAMaisAntiga) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const TItemRemoto primeira = cloud->criarPasta(std::nullopt, QStringLiteral("cidades"));
  cloud->criarPasta(std::nullopt, QStringLiteral("cidades"));
  cloud->abrirPasta(QStringLiteral("/cidades/GO"));
  EXPECT_EQ(nomes(cloud->listarPasta(primeira)), QStringList{QStringLiteral("GO")});
}

TEST_P(Provedores, LocalizarPastaNaoTomaUmArquivoNemOutroNome) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->criarPasta(std::nullopt, QStringLiteral("cidades antigas"));
  EXPECT_FALSE(cloud->localizarPasta(QStringLiteral("cidades")));
  const QString aspas = QStringLiteral("d'água \\ \"x\"");
  cloud->criarPasta(std::nullopt, aspas);
  ASSERT_TRUE(cloud->localizarPasta(aspas));
  EXPECT_EQ(cloud->GetLastFolder()->nome, aspas);
  cloud->enviarArquivo(std::nullopt, arquivoLocal(QStringLiteral("a"), "x"),
                       QStringLiteral("cidades"));
  EXPECT_FALSE(cloud->localizarPasta(QStringLiteral("cidades")));
  EXPECT_THROW(cloud->abrirPasta(QStringLiteral("/cidades/X")), ENuvem);
}

// Several parts, a name with accents, quotes and an apostrophe; the listing shows it with its
// size and date, the download is the same bytes, and progress reaches the whole.
TEST_P(Provedores, EnviaEmPartesListaEBaixaOsMesmosBytes) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades/SÃO_JOÃO-GO"));
  const QString nome = QStringLiteral("Relatório d'água \"final\" ção.zip");
  const QByteArray conteudo = aleatorio(2 * 8 * 1024 * 1024 + 12345);
  TTrabalhoRegistrado envio;
  cloud->setEventosTrabalho(&envio);
  cloud->enviar(arquivoLocal(QStringLiteral("origem"), conteudo), nome);
  EXPECT_EQ(envio.total, conteudo.size());
  EXPECT_EQ(envio.fins, 1);
  ASSERT_FALSE(envio.contagens.isEmpty());
  EXPECT_EQ(envio.contagens.last(), conteudo.size());
  EXPECT_TRUE(std::is_sorted(envio.contagens.begin(), envio.contagens.end()));

  const TListaNuvem lista = cloud->listar();
  ASSERT_EQ(lista.size(), 1);
  EXPECT_EQ(lista.first().nome, nome);
  EXPECT_FALSE(lista.first().pasta);
  EXPECT_EQ(lista.first().tamanho, conteudo.size());
  EXPECT_LE(qAbs(lista.first().modificacao.secsTo(QDateTime::currentDateTimeUtc())), 120);
  EXPECT_EQ(cloud->tamanho(nome), conteudo.size());
  EXPECT_EQ(cloud->tamanho(QStringLiteral("outro")), -1);

  const QString baixado = pasta.filePath(QStringLiteral("baixado"));
  cloud->baixar(nome, baixado);
  EXPECT_EQ(ler(baixado), conteudo);
}

TEST_P(Provedores, EnviarDeNovoSubstituiOArquivo) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades"));
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "primeiro"), QStringLiteral("b.fbk"));
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "segundo!"), QStringLiteral("b.fbk"));
  EXPECT_EQ(nomes(cloud->listar()), QStringList{QStringLiteral("b.fbk")});
  cloud->baixar(QStringLiteral("b.fbk"), pasta.filePath(QStringLiteral("c")));
  EXPECT_EQ(ler(pasta.filePath(QStringLiteral("c"))), "segundo!");
}

// The connection drops after the service stored a part: the upload goes on from the offset the
// service confirms, not from zero.
TEST_P(Provedores, RetomaDoDeslocamentoConfirmadoAposParteCortada) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QByteArray conteudo = aleatorio(qsizetype{3} * 8 * 1024 * 1024);
  const qint64 antes = nuvem.estado().value(QLatin1String("bytes_enviados")).toInteger();
  nuvem.controlar(falha(GetParam().rotaParte, "cortar"));
  cloud->enviar(arquivoLocal(QStringLiteral("grande"), conteudo), QStringLiteral("grande.fbk"));
  const qint64 enviados = nuvem.estado().value(QLatin1String("bytes_enviados")).toInteger() - antes;
  EXPECT_LE(enviados, conteudo.size() + qsizetype{8} * 1024 * 1024);
  cloud->baixar(QStringLiteral("grande.fbk"), pasta.filePath(QStringLiteral("de volta")));
  EXPECT_EQ(ler(pasta.filePath(QStringLiteral("de volta"))), conteudo);
}

// A part the service answers as if it never came is sent again; a service that keeps doing so
// ends the upload with a message instead of taking the same part for ever.
TEST_P(Provedores, ParteQueOServicoNaoAceitaVaiDeNovoAteUmLimite) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QByteArray conteudo = aleatorio(qint64{1024} * 1024);
  const QString local = arquivoLocal(QStringLiteral("base"), conteudo);

  nuvem.controlar(falha(GetParam().rotaParte, "parado", TZEVCloudBase::PartesSemAvanco - 1));
  cloud->enviar(local, QStringLiteral("aceito.fbk"));
  cloud->baixar(QStringLiteral("aceito.fbk"), pasta.filePath(QStringLiteral("de volta")));
  EXPECT_EQ(ler(pasta.filePath(QStringLiteral("de volta"))), conteudo);

  nuvem.controlar(falha(GetParam().rotaParte, "parado", TZEVCloudBase::PartesSemAvanco));
  try {
    cloud->enviar(local, QStringLiteral("parado.fbk"));
    ADD_FAILURE() << "enviou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("não está aceitando o envio de parado.fbk")))
        << e.what();
  }
  EXPECT_EQ(cloud->tamanho(QStringLiteral("parado.fbk")), -1);
}

TEST_P(Provedores, ArquivoQueMudaDuranteOEnvioNaoFicaNoDrive) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QString local = arquivoLocal(QStringLiteral("vivo"), aleatorio(20 * 1024 * 1024 + 10));
  TTrabalhoRegistrado envio;
  envio.aoAvancar = [&] {
    QFile arquivo(local);
    arquivo.open(QIODevice::Append);
    arquivo.write("mais");
  };
  cloud->setEventosTrabalho(&envio);
  try {
    cloud->enviar(local, QStringLiteral("vivo.fbk"));
    ADD_FAILURE() << "enviou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("mudou durante o envio"))) << e.what();
  }
  EXPECT_EQ(cloud->tamanho(QStringLiteral("vivo.fbk")), -1);
  EXPECT_EQ(envio.fins, 1);
}

// Throttling and passing failures are tried again; what lasts, or a broken answer, is an error
// for the user that names the service's reason.
TEST_P(Provedores, RepeteOQuePassaEDizOQueFica) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->criarPasta(std::nullopt, QStringLiteral("p"));
  nuvem.controlar(falha(GetParam().rotaListagem, GetParam().limite, 3));
  EXPECT_EQ(nomes(cloud->listarPasta(std::nullopt)), QStringList{QStringLiteral("p")});
  nuvem.controlar(falha(GetParam().rotaListagem, "500", 2));
  EXPECT_EQ(nomes(cloud->listarPasta(std::nullopt)), QStringList{QStringLiteral("p")});

  struct TCaso {
    const char* tipo;
    int vezes;
    const char* trecho;
  };
  for (const TCaso& caso : {TCaso{"500", TClienteHttp::Tentativas, "HTTP 500"},
                            TCaso{"json", 1, "Resposta inválida"}}) {
    SCOPED_TRACE(caso.tipo);
    nuvem.controlar(falha(GetParam().rotaListagem, caso.tipo, caso.vezes));
    try {
      cloud->listarPasta(std::nullopt);
      ADD_FAILURE() << "listou";
    } catch (const ENuvem& e) {
      EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.trecho))) << e.what();
    }
  }
}

TEST_P(Provedores, LinksSaoDeCadaArquivoERepetirDaOMesmo) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades"));
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.zip"));
  cloud->enviar(arquivoLocal(QStringLiteral("b"), "b"), QStringLiteral("b.zip"));
  const QString linkA = cloud->linkCompartilhado(QStringLiteral("a.zip"));
  EXPECT_TRUE(linkA.startsWith(QStringLiteral("https://"))) << linkA.toStdString();
  EXPECT_NE(cloud->linkCompartilhado(QStringLiteral("b.zip")), linkA);
  EXPECT_EQ(cloud->linkCompartilhado(QStringLiteral("a.zip")), linkA);
}

TEST_P(Provedores, ExcluiEONomeQueNaoHaEDito) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades"));
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.zip"));
  cloud->excluir(QStringLiteral("a.zip"));
  EXPECT_TRUE(cloud->listar().isEmpty());
  EXPECT_THROW(cloud->excluir(QStringLiteral("a.zip")), ENuvem);
  EXPECT_THROW(cloud->baixar(QStringLiteral("a.zip"), pasta.filePath(QStringLiteral("x"))), ENuvem);
  EXPECT_FALSE(QFile::exists(pasta.filePath(QStringLiteral("x"))));
}

INSTANTIATE_TEST_SUITE_P(Drives, Provedores, ::testing::ValuesIn(Drives));

}  // namespace
