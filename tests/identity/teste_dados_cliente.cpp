/*
 * Tests LerDadosCliente, which reads a client's city, state and entity type from each system's
 * main database. It also tests PastaCliente, which turns that data into
 * "/cidades/CITY-UF/TYPE/SIGLA". The fixture prepares a Firebird deployment, loads its logins and
 * hands them to each descriptor. sistema<Variante> points a variant at the test server, gives it
 * its own folder and creates its first database from the given statements. Failures must surface
 * as Exception with a non-empty message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <functional>

#include "comum/firebird_teste.h"
#include "comum/instalacao_teste.h"
#include "identity/conexao.h"
#include "identity/dados_cliente.h"
#include "identity/logins.h"
#include "identity/variantes.h"

namespace {

// Public: the case tables build their descriptors through it.
class DadosCliente : public ::testing::Test {
 public:
  // The deployment must exist before TLoginsBanco reads it.
  void SetUp() override {
    servidor.prepararImplantacao(instalacao.pastaPrograma());
    logins = TLoginsBanco(instalacao.implantacao());
  }

  TDadosCliente ler(ITamaskelConexao& descritor) const {
    return LerDadosCliente(descritor, logins);
  }

  // A descriptor of the given variant pointing at the test server, its main database created.
  template <typename Variante, typename... Argumentos>
  std::shared_ptr<ITamaskelConexao> sistema(const QStringList& comandos, Argumentos... args) {
    // Extra arguments go to the variant's constructor, such as the year 2024u for the QMRT
    // exercise variant.
    auto descritor = std::make_shared<Variante>(args...);
    descritor->usarLogins(logins);
    descritor->SetServidor(QStringLiteral("127.0.0.1"));
    descritor->SetPorta(QString::number(servidor.porta()));
    // Each descriptor gets a fresh folder ("1/", "2/", ...); the trailing slash makes
    // SetCaminhoFDB treat it as a folder.
    descritor->SetCaminhoFDB(pasta.filePath(QString::number(++bancos)) + QLatin1Char('/'));
    // The variant decides the main file's name, which may sit in a subfolder, so that parent
    // folder is created before the server creates the database.
    const QString banco = descritor->GetArquivosFDB().first().caminho;
    QDir().mkpath(QFileInfo(banco).path());
    servidor.criarBanco(banco, comandos);
    return descritor;
  }

  TServidorFirebirdTeste servidor;
  TInstalacaoTeste instalacao;
  TLoginsBanco logins;
  QTemporaryDir pasta;
  int bancos = 0;
};

// In the QMRT case, empresa 1 has TIPO 8 and yields RPPS, and the state ' go ' is trimmed and
// uppercased to GO. In the ZEV case the expected folder comes from the empresa row with codigo 1,
// inserted second, and 'sp' becomes SP.
TEST_F(DadosCliente, CadaSistemaLeSuaConsultaEFormaAPasta) {
  struct Caso {
    const char* nome;
    std::function<std::shared_ptr<ITamaskelConexao>(DadosCliente&)> criar;
    QString pasta;
  };
  const QStringList municipio{"create table %1 (municipio varchar(60), estado varchar(4))",
                              "insert into %1 values ('São João d''Aliança', ' go ')"};
  // Builds both statements for a system whose table has municipio and estado columns under its own
  // name.
  auto tabela = [&](const char* nome) {
    return QStringList{municipio[0].arg(QLatin1String(nome)),
                       municipio[1].arg(QLatin1String(nome))};
  };
  const Caso casos[] = {
      {"QMRT",
       [](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoQMRTExercicio>(
             {"create table cadcli (empresa integer, cid varchar(60), est varchar(4))",
              "create table TABEMPRESA (EMPRESA integer, TIPO integer)",
              "insert into cadcli values (1, 'São João d''Aliança', ' go ')",
              "insert into TABEMPRESA values (1, 8)"},
             2024u);
       },
       "/cidades/SAO_JOAO_DALIANCA-GO/RPPS/QMRT"},
      {"ZEV",
       [](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoZEV>(
             {"create table chave (cnpj varchar(18))",
              // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one statement on two lines
              "create table empresa (codigo integer, identificador varchar(18), cidade "
              "varchar(60), uf char(2), tipo integer)",
              "insert into chave values ('1')", "insert into chave values ('2')",
              "insert into empresa values (2, '2', 'Outra', 'MG', 1)",
              "insert into empresa values (1, '1', 'Mogi-Mirim', 'sp', 23)"});
       },
       "/cidades/MOGI-MIRIM-SP/SANEAMENTO/ZEV"},
      {"KOL",
       [](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoKOL>(
             {"create table GR_CAD_EMPRESA (CIDADE_EMP varchar(60), UF_EMP char(2), TPAGUA_EMP "
              "char(1))",
              "insert into GR_CAD_EMPRESA values ('Mogi-Mirim', 'SP', '3')"});
       },
       "/cidades/MOGI-MIRIM-SP/SAAE/KOL"},
      {"VUD",
       [&](DadosCliente& t) { return t.sistema<TTamaskelConexaoSaude>(tabela("dadosmunicipios")); },
       "/cidades/SAO_JOAO_DALIANCA-GO/SAUDE/VUD"},
      {"VUDWEB",
       [&](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoVUDWEB>(tabela("dadosmunicipios"));
       },
       "/cidades/SAO_JOAO_DALIANCA-GO/SAUDE/VUDWEB"},
      {"PEX", [&](DadosCliente& t) { return t.sistema<TTamaskelConexaoPEX>(tabela("cadcli")); },
       "/cidades/SAO_JOAO_DALIANCA-GO/PEX/PEX"},
      {"DUR", [&](DadosCliente& t) { return t.sistema<TTamaskelConexaoDUR>(tabela("cliente")); },
       "/cidades/SAO_JOAO_DALIANCA-GO/EDUCACAO/DUR"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The fixture is passed in because sistema is a member, which the case lambdas cannot reach
    // otherwise.
    const auto descritor = caso.criar(*this);
    const TDadosCliente dados = ler(*descritor);
    EXPECT_EQ(PastaCliente(dados, descritor->GetSiglaSistema()), caso.pasta);
    EXPECT_FALSE(dados.nomeCidadeOriginal.isEmpty());
  }
}

// nomeCidadeOriginal keeps the accents while cidade takes the folder form.
TEST_F(DadosCliente, CidadeOriginalChegaComAcentos) {
  const auto descritor = sistema<TTamaskelConexaoPEX>(
      {"create table cadcli (municipio varchar(60), estado varchar(4))",
       "insert into cadcli values ('São João d''Aliança', 'GO')"});
  const TDadosCliente dados = ler(*descritor);
  EXPECT_EQ(dados.nomeCidadeOriginal, QStringLiteral("São João d'Aliança"));
  EXPECT_EQ(dados.cidade, QStringLiteral("SAO_JOAO_DALIANCA"));
  EXPECT_EQ(dados.uf, QStringLiteral("GO"));
  EXPECT_EQ(dados.tipo, AssistenciaSocial);
}

// Each failure raises with a message for the status log; none crashes or hangs.
TEST_F(DadosCliente, FalhasLevantamComAMensagemDoBanco) {
  const QStringList tabelaPex{"create table cadcli (municipio varchar(60), estado varchar(4))"};
  struct Caso {
    const char* nome;
    std::function<std::shared_ptr<ITamaskelConexao>(DadosCliente&)> criar;
    QString trecho;
  };
  // A null city and an empty table end in the same folder message. A missing table names CADCLI,
  // and a wrong password surfaces the server's text. The unreachable case expects an empty
  // fragment, so any non-empty message passes. A system without a query is named as "NEK 2025",
  // and one without files as "Outros".
  const Caso casos[] = {
      {"sem cidade",
       [&](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoPEX>(QStringList(tabelaPex)
                                               << "insert into cadcli values (null, 'GO')");
       },
       "Não foi possível determinar a pasta do cliente"},
      {"sem linhas", [&](DadosCliente& t) { return t.sistema<TTamaskelConexaoPEX>(tabelaPex); },
       "Não foi possível determinar a pasta do cliente"},
      {"tabela ausente",
       [](DadosCliente& t) {
         return t.sistema<TTamaskelConexaoPEX>({"create table x (y integer)"});
       },
       "CADCLI"},
      {"senha errada",
       [&](DadosCliente& t) {
         auto d = t.sistema<TTamaskelConexaoPEX>(tabelaPex);
         d->SetSenha(QStringLiteral("errada"));
         return d;
       },
       "password"},
      {"arquivo ausente",
       [](DadosCliente& t) {
         auto d = std::make_shared<TTamaskelConexaoZEV>();
         d->usarLogins(t.logins);
         // Here the port is given inside the server string as "host/port" rather than through
         // SetPorta.
         d->SetServidor(QStringLiteral("127.0.0.1/") + QString::number(t.servidor.porta()));
         d->SetCaminhoFDB(t.pasta.path() + QStringLiteral("/nada/"));
         return d;
       },
       "nada"},
      {"servidor inacessivel",
       [](DadosCliente& t) {
         auto d = std::make_shared<TTamaskelConexaoZEV>();
         // Port 1 on the local host, and no logins given.
         d->SetServidor(QStringLiteral("127.0.0.1/1"));
         d->SetCaminhoFDB(t.pasta.path() + QLatin1Char('/'));
         return d;
       },
       ""},
      {"sem consulta",
       [](DadosCliente& t) {
         auto d = std::make_shared<TTamaskelConexaoNEK>(2025u);
         d->SetCaminhoFDB(t.pasta.path() + QLatin1Char('/'));
         return d;
       },
       "NEK 2025"},
      {"sem arquivos", [](DadosCliente&) { return std::make_shared<TTamaskelConexao>(); },
       "Outros"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    const auto descritor = caso.criar(*this);
    try {
      ler(*descritor);
      // Reached only if no exception was thrown.
      ADD_FAILURE() << "leu dados de um banco que falha";
    } catch (const Exception& e) {
      EXPECT_FALSE(e.mensagem().isEmpty());
      // The comparison ignores case, so "CADCLI" matches however the message spells the table.
      EXPECT_TRUE(e.mensagem().contains(caso.trecho, Qt::CaseInsensitive))
          << e.mensagem().toStdString();
    }
  }
}

// An administrator login refused for its password is tried once more with Firebird's default.
TEST_F(DadosCliente, SYSDBARecusadoTentaASenhaPadrao) {
  auto descritor = sistema<TTamaskelConexaoPEX>(
      {"create table cadcli (municipio varchar(60), estado varchar(4))",
       "insert into cadcli values ('Mogi-Mirim', 'SP')"});
  // Despite the wrong password, the read succeeds, because the SYSDBA refusal triggers the retry
  // with the default password.
  descritor->SetUsuario(QStringLiteral("SYSDBA"));
  descritor->SetSenha(QStringLiteral("errada"));
  EXPECT_EQ(ler(*descritor).cidade, QStringLiteral("MOGI-MIRIM"));
}

}  // namespace
