// A drive's operations against its stand-in: folders, listing, transfers, delete, links, and the
// failures the services answer with.
#include <QDir>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include "cloud/erro_nuvem.h"
#include "cloud/provedor_nuvem.h"
#include "comum/acompanhamento_teste.h"
#include "comum/diario_teste.h"
#include "comum/zip_teste.h"
#include "net/cliente_http.h"
#include "provedores_teste.h"
#include "settings/arquivo_ini.h"
#include "transfer/compactacao_zip.h"

namespace {

QByteArray aleatorio(qint64 tamanho) {
  QByteArray dados(tamanho, Qt::Uninitialized);
  QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(dados.data()),
                                        tamanho / static_cast<qint64>(sizeof(quint32)));
  return dados;
}

QJsonObject regra(const char* rota, const char* tipo, int vezes) {
  return {{QStringLiteral("rota"), QLatin1String(rota)},
          {QStringLiteral("tipo"), QLatin1String(tipo)},
          {QStringLiteral("vezes"), vezes}};
}

QJsonObject falha(const char* rota, const char* tipo, int vezes = 1) {
  return {{QStringLiteral("falhas"), QJsonArray{regra(rota, tipo, vezes)}}};
}

QStringList nomes(const TListaNuvem& lista) {
  QStringList nomes;
  for (const TItemRemoto& item : lista) nomes << item.nome;
  return nomes;
}

// The folder of that name in the list (a file of the same name aside), none when there is none.
TItemNuvem pastaDe(const TListaNuvem& lista, const QString& nome) {
  for (const TItemRemoto& item : lista)
    if (item.pasta && item.nome == nome) return item;
  return std::nullopt;
}

using Provedores = ProvedoresTeste;

// The client folder is found by its exact name wherever it lies in the root, never made twice,
// and entries are read from every page of a listing; reopening it asks the drive nothing.
TEST_P(Provedores, CadeiaDePastasAchaOExistentePeloNomeExatoENaoDuplica) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  for (const char* nome : {"arquivo", "cidades antigas", "zeta"})
    drive->criarNoDrive(std::nullopt, QLatin1String(nome));
  const QString cliente = QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT");
  cloud->abrirPasta(cliente);
  const QJsonObject antes = nuvem.estado();
  cloud->abrirPasta(cliente);
  EXPECT_EQ(nuvem.estado().value(QLatin1String("pedidos")), antes.value(QLatin1String("pedidos")));

  const TListaNuvem raiz = drive->listarNoDrive(std::nullopt);
  EXPECT_EQ(nomes(raiz).count(QStringLiteral("cidades")), 1);
  EXPECT_EQ(raiz.size(), 4);
  const TItemNuvem cidades = pastaDe(raiz, QStringLiteral("cidades"));
  ASSERT_TRUE(cidades);
  EXPECT_EQ(nomes(drive->listarNoDrive(cidades)), QStringList{QStringLiteral("SAO_PAULO-SP")});
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.fbk"));
  EXPECT_EQ(nomes(cloud->listar()), QStringList{QStringLiteral("a.fbk")});
}

// On an empty drive the client folder costs one look in the root and its four creations; the list
// after an upload asks the drive nothing, and the next one asks again (what another session put
// there shows).
TEST_P(Provedores, PastaNovaEListaAposEnvioNaoListamODrive) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QString cliente = QStringLiteral("/cidades/SAO_PAULO-SP/PM/QMRT");
  qint64 antes = nuvem.totalPedidos();
  cloud->abrirPasta(cliente);
  EXPECT_EQ(nuvem.totalPedidos() - antes, 1 + 4);
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.fbk"));
  antes = nuvem.totalPedidos();
  EXPECT_EQ(nomes(cloud->listar()), QStringList{QStringLiteral("a.fbk")});
  EXPECT_EQ(nuvem.totalPedidos(), antes);

  std::shared_ptr<IZEVCloudFNC> outro = conectado();
  outro->abrirPasta(cliente);
  outro->enviar(arquivoLocal(QStringLiteral("b"), "b"), QStringLiteral("b.fbk"));
  QStringList lista = nomes(cloud->listar());
  lista.sort();
  EXPECT_EQ(lista, QStringList({"a.fbk", "b.fbk"}));
}

// Drives that keep several folders of one name: the oldest is the client's.
TEST_P(Provedores, PastaRepetidaUsaAMaisAntiga) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const TItemRemoto primeira = drive->criarNoDrive(std::nullopt, QStringLiteral("cidades"));
  drive->criarNoDrive(std::nullopt, QStringLiteral("cidades"));
  cloud->abrirPasta(QStringLiteral("/cidades/GO"));
  EXPECT_EQ(nomes(drive->listarNoDrive(primeira)), QStringList{QStringLiteral("GO")});
}

// Neither another name that starts alike nor a file of that name is taken for the folder: where
// the drive lets a folder stand beside a file of its name, the folder is made and used; where it
// does not, the user is told. A name with quotes and an apostrophe is found as it is.
TEST_P(Provedores, PastaDoClienteNaoEOutroNomeNemUmArquivo) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  drive->criarNoDrive(std::nullopt, QStringLiteral("cidades antigas"));
  const QString aspas = QStringLiteral("d'água \\ \"x\"");
  const TItemRemoto existente = drive->criarNoDrive(std::nullopt, aspas);
  cloud->abrirPasta(u'/' + aspas + QStringLiteral("/dentro"));
  EXPECT_EQ(nomes(drive->listarNoDrive(existente)), QStringList{QStringLiteral("dentro")});

  drive->enviarNoDrive(std::nullopt, arquivoLocal(QStringLiteral("a"), "x"),
                       QStringLiteral("cidades"));
  try {
    cloud->abrirPasta(QStringLiteral("/cidades/X"));
    const TItemNuvem cidades =
        pastaDe(drive->listarNoDrive(std::nullopt), QStringLiteral("cidades"));
    ASSERT_TRUE(cidades);
    EXPECT_EQ(nomes(drive->listarNoDrive(cidades)), QStringList{QStringLiteral("X")});
    cloud->abrirPasta(QStringLiteral("/cidades/Y"));
    EXPECT_EQ(nomes(drive->listarNoDrive(cidades)).size(), 2);
  } catch (const ENuvem&) {
    EXPECT_FALSE(pastaDe(drive->listarNoDrive(std::nullopt), QStringLiteral("cidades")));
  }
  EXPECT_TRUE(ItemDeNome(drive->listarNoDrive(std::nullopt), QStringLiteral("cidades antigas")));
}

// Several parts, a name with accents, quotes and an apostrophe; the listing shows it with its
// size and date, the download is the same bytes, and progress reaches the whole.
TEST_P(Provedores, EnviaEmPartesListaEBaixaOsMesmosBytes) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades/SÃO_JOÃO-GO"));
  const QString nome = QStringLiteral("Relatório d'água \"final\" ção.zip");
  const QByteArray conteudo = aleatorio(2 * 8 * 1024 * 1024 + 12345);
  TAcompanhamentoTeste envio;
  cloud->setAcompanhamento(&envio);
  cloud->enviar(arquivoLocal(QStringLiteral("origem"), conteudo), nome);
  ASSERT_GE(envio.eventos.size(), 3);
  EXPECT_EQ(envio.eventos.first().tipo, 'I');
  EXPECT_EQ(envio.eventos.first().valor, conteudo.size());
  EXPECT_EQ(envio.eventos.last().tipo, 'F');
  EXPECT_EQ(envio.eventos[envio.eventos.size() - 2].valor, conteudo.size());
  EXPECT_TRUE(std::is_sorted(envio.eventos.begin() + 1, envio.eventos.end() - 1,
                             [](const auto& a, const auto& b) { return a.valor < b.valor; }));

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

// A folder inside the client folder is no row of the list: it can be neither downloaded nor
// linked.
TEST_P(Provedores, ListagemMostraSoArquivos) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades/GO/antigos"));
  cloud->abrirPasta(QStringLiteral("/cidades/GO"));
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.fbk"));
  EXPECT_EQ(nomes(cloud->listar()), QStringList{QStringLiteral("a.fbk")});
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

// A zip made on the way goes in parts as a file does; the part cut short is read again from what
// the zip keeps in memory, and the drive ends with the bytes the zip is.
TEST_P(Provedores, ZipFeitoNoCaminhoVaiEmPartesEContinuaAposParteCortada) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QByteArray conteudo = aleatorio(qsizetype{20} * 1024 * 1024);
  TAcompanhamentoTeste envio;
  TOrigemZip origem(arquivoLocal(QStringLiteral("qmrt.fbk"), conteudo), envio);
  nuvem.controlar(falha(GetParam().rotaParte, "cortar"));
  cloud->enviar(origem, QStringLiteral("qmrt.zip"));
  cloud->baixar(QStringLiteral("qmrt.zip"), pasta.filePath(QStringLiteral("de volta")));
  const QByteArray zip = ler(pasta.filePath(QStringLiteral("de volta")));
  EXPECT_EQ(zip.size(), origem.tamanho());
  EXPECT_TRUE(EntradasZip(zip).value(QStringLiteral("qmrt.fbk")) == conteudo);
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
  TAcompanhamentoTeste envio;
  envio.aoAvancar = [&](qint64) {
    QFile arquivo(local);
    arquivo.open(QIODevice::Append);
    arquivo.write("mais");
    envio.aoAvancar = nullptr;
  };
  cloud->setAcompanhamento(&envio);
  try {
    cloud->enviar(local, QStringLiteral("vivo.fbk"));
    ADD_FAILURE() << "enviou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("mudou durante o envio"))) << e.what();
  }
  EXPECT_EQ(cloud->tamanho(QStringLiteral("vivo.fbk")), -1);
  EXPECT_EQ(std::count_if(envio.eventos.begin(), envio.eventos.end(),
                          [](const auto& evento) { return evento.tipo == 'F'; }),
            1);
}

// What a drive reports beside SHA-256: OneDrive for Business gives QuickXorHash only, and Drive
// MD5 only for files stored before it computed SHA-256.
struct THashesDoServico {
  const char* nome;
  bool semSha256;
};
const THashesDoServico HashesDoServico[] = {{"com SHA-256", false}, {"sem SHA-256", true}};

// A file of the size of the one on the drive and one byte apart in its second 4 MiB block (Dropbox
// hashes by block) is told apart; the same bytes are the same. With the folder listed, asking
// costs no request; a name the drive does not hold has no hash to tell.
TEST_P(Provedores, MesmoConteudoPeloHashQueODriveInforma) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QString cliente = QStringLiteral("/cidades/GO");
  cloud->abrirPasta(cliente);
  const QByteArray conteudo = aleatorio(qint64{4} * 1024 * 1024 + 12345);
  QByteArray outro = conteudo;
  outro[outro.size() - 100] = static_cast<char>(outro[outro.size() - 100] ^ 0x40);
  const QString igual = arquivoLocal(QStringLiteral("igual"), conteudo);
  const QString diferente = arquivoLocal(QStringLiteral("diferente"), outro);

  for (const THashesDoServico& hashes : HashesDoServico) {
    SCOPED_TRACE(hashes.nome);
    nuvem.controlar({{QStringLiteral("sem_sha256"), hashes.semSha256}});
    cloud->enviar(igual, QStringLiteral("base.fbk"));
    // From the upload's answer, then from a listing in a session of its own.
    std::shared_ptr<IZEVCloudFNC> outraSessao = conectado();
    outraSessao->abrirPasta(cliente);
    for (IZEVCloudFNC* sessao : {cloud.get(), outraSessao.get()}) {
      EXPECT_EQ(sessao->mesmoConteudo(igual, QStringLiteral("base.fbk")), true);
      const qint64 antes = nuvem.totalPedidos();
      EXPECT_EQ(sessao->mesmoConteudo(diferente, QStringLiteral("base.fbk")), false);
      EXPECT_EQ(sessao->mesmoConteudo(igual, QStringLiteral("outro.fbk")), std::nullopt);
      EXPECT_EQ(nuvem.totalPedidos(), antes);
    }
  }
}

// The service stores other bytes than those sent (its hash says so): the upload ends in
// EConferencia; a new file does not stay under that name, while one that replaced another stays,
// its earlier version in the service's history; the next upload works.
TEST_P(Provedores, HashErradoAposEnvioEhConferencia) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  const QString cliente = QStringLiteral("/cidades");
  cloud->abrirPasta(cliente);
  const QString anterior = arquivoLocal(QStringLiteral("anterior"), "versão anterior");
  const QString novo = arquivoLocal(QStringLiteral("novo"), aleatorio(qint64{256} * 1024));
  for (const THashesDoServico& hashes : HashesDoServico) {
    for (const bool substitui : {false, true}) {
      SCOPED_TRACE(
          QStringLiteral("%1, substitui: %2").arg(hashes.nome).arg(substitui).toStdString());
      nuvem.controlar({{QStringLiteral("sem_sha256"), hashes.semSha256}});
      if (substitui) cloud->enviar(anterior, QStringLiteral("base.fbk"));
      nuvem.controlar(falha(GetParam().rotaFim, "hash_errado"));
      try {
        cloud->enviar(novo, QStringLiteral("base.fbk"));
        ADD_FAILURE() << "enviou";
      } catch (const EConferencia& e) {
        EXPECT_TRUE(e.mensagem().contains(QStringLiteral("O envio de base.fbk não confere")))
            << e.what();
        // A file that replaced another stays: deleting it would take the earlier versions.
        EXPECT_TRUE(e.mensagem().contains(substitui ? QStringLiteral("histórico de versões")
                                                    : QStringLiteral("foi excluído")))
            << e.what();
      }
      std::shared_ptr<IZEVCloudFNC> outraSessao = conectado();
      outraSessao->abrirPasta(cliente);
      EXPECT_EQ(outraSessao->listar().isEmpty(), !substitui);

      cloud->enviar(novo, QStringLiteral("base.fbk"));
      EXPECT_EQ(cloud->mesmoConteudo(novo, QStringLiteral("base.fbk")), true);
      cloud->excluir(QStringLiteral("base.fbk"));
    }
  }
}

// Throttling and passing failures are tried again; what lasts, or a broken answer, is an error
// for the user that names the service's reason.
TEST_P(Provedores, RepeteOQuePassaEDizOQueFica) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  drive->criarNoDrive(std::nullopt, QStringLiteral("p"));
  nuvem.controlar(falha(GetParam().rotaListagem, GetParam().limite, 3));
  EXPECT_EQ(nomes(drive->listarNoDrive(std::nullopt)), QStringList{QStringLiteral("p")});
  nuvem.controlar(falha(GetParam().rotaListagem, "500", 2));
  EXPECT_EQ(nomes(drive->listarNoDrive(std::nullopt)), QStringList{QStringLiteral("p")});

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
      drive->listarNoDrive(std::nullopt);
      ADD_FAILURE() << "listou";
    } catch (const ENuvem& e) {
      EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.trecho))) << e.what();
    }
  }
}

// An answer kept in memory past its limit, or a listing whose pages never end, is a service that
// is failing: the user hears so instead of the program taking memory or time without end.
TEST_P(Provedores, RespostaEnormeEListagemSemFimTerminamComErro) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  nuvem.controlar(falha(GetParam().rotaListagem, "enorme"));
  try {
    drive->listarNoDrive(std::nullopt);
    ADD_FAILURE() << "listou";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("passou de 4 MiB"))) << e.what();
  }

  // Past the limit the stand-in ends the listing, so a loop without one would list.
  const int vezes = TZEVCloudBase::PaginasMaximas + 10;
  QJsonArray regras{regra(GetParam().rotaListagem, "sem_fim", vezes)};
  if (GetParam().tipo == TZEVCloudDriveFNC::cDropbox)
    regras << regra("/2/files/list_folder/continue", "sem_fim", vezes);
  nuvem.controlar({{QStringLiteral("falhas"), regras}});
  try {
    drive->listarNoDrive(std::nullopt);
    ADD_FAILURE() << "listou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("passou de 1000 páginas"))) << e.what();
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

// A session from the browser's sign-in to a link, with a token that lapses on the way: the
// diagnostic log shows each request and the service's refusal, and none of the codes, tokens,
// verifiers or the application secret that went back and forth.
TEST_P(Provedores, DiarioTemOsPedidosENenhumSegredo) {
  const TDiarioTeste diario;
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades"));
  nuvem.controlar({{QStringLiteral("expirar"), true}});
  cloud->enviar(arquivoLocal(QStringLiteral("a"), "a"), QStringLiteral("a.zip"));
  ASSERT_EQ(nomes(cloud->listar()), QStringList{QStringLiteral("a.zip")});
  cloud->linkCompartilhado(QStringLiteral("a.zip"));

  QStringList segredos{nuvem.segredo};
  for (const auto& segredo : nuvem.estado()[QStringLiteral("segredos")].toArray())
    segredos << segredo.toString();
  const TArquivoIni tokens(arquivoTokens());
  for (const char* chave : {"TokenAcesso", "TokenRenovacao"})
    segredos << tokens.lerTexto(QStringLiteral("TOKENS"), QLatin1String(chave));
  EXPECT_GE(segredos.size(), 6);
  EXPECT_EQ(diario.presentes(segredos), QStringList()) << diario.texto().toStdString();

  const QString rota = QString::fromLatin1(GetParam().rotaListagem).split(u' ').last();
  const QString texto = diario.texto();
  EXPECT_TRUE(
      texto.contains(QRegularExpression(QStringLiteral(R"(HTTP POST https://\S+token 200 )"))))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(
      QRegularExpression(QStringLiteral(R"(HTTP \w+ https://\S+ 401 \(\d+ ms\): \S)"))))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(rota + QStringLiteral(" 200 ("))) << texto.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drives, Provedores, ::testing::ValuesIn(Drives));

// The drives whose services hand back addresses to call: upload sessions (both) and the next page
// of a listing (OneDrive).
using EnderecosDevolvidos = ProvedoresTeste;

// Handed out at another origin, an upload session is called without the bearer token and the
// upload completes; a next page there is refused before anything reaches it.
TEST_P(EnderecosDevolvidos, ForaDaApiNaoRecebemOToken) {
  std::shared_ptr<IZEVCloudFNC> cloud = conectado();
  cloud->abrirPasta(QStringLiteral("/cidades"));
  for (const char* nome : {"a", "b", "c", "d"})
    drive->criarNoDrive(std::nullopt, QLatin1String(nome));
  nuvem.controlar({{QStringLiteral("desviar"), true}});
  const QByteArray conteudo = aleatorio(qint64{9} * 1024 * 1024);
  cloud->enviar(arquivoLocal(QStringLiteral("base"), conteudo), QStringLiteral("base.fbk"));
  EXPECT_EQ(cloud->tamanho(QStringLiteral("base.fbk")), conteudo.size());

  const bool paginasDevolvidas = GetParam().tipo == TZEVCloudDriveFNC::cOneDrive;
  try {
    EXPECT_EQ(drive->listarNoDrive(std::nullopt).size(), 5);
    EXPECT_FALSE(paginasDevolvidas) << "listou";
  } catch (const ENuvem& e) {
    EXPECT_TRUE(paginasDevolvidas) << e.what();
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("próxima página"))) << e.what();
  }

  const QJsonArray desviados = nuvem.estado().value(QLatin1String("desviados")).toArray();
  EXPECT_FALSE(desviados.isEmpty());
  for (const QJsonValue pedido : desviados) {
    EXPECT_FALSE(pedido[QLatin1String("autorizacao")].toBool())
        << pedido[QLatin1String("rota")].toString().toStdString();
    EXPECT_FALSE(pedido[QLatin1String("rota")].toString().contains(QLatin1String("children")));
  }
}

INSTANTIATE_TEST_SUITE_P(Drives, EnderecosDevolvidos, ::testing::Values(Drives[1], Drives[2]));

}  // namespace
