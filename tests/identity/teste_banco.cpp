#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cctype>
#include <string>

#include "comum/firebird_teste.h"
#include "comum/instalacao_teste.h"
#include "identity/banco.h"
#include "identity/conexao_banco.h"
#include "identity/logins.h"
#include "settings/arquivo_ini.h"
#include "support/funcoes_api.h"

namespace {

// The log table that existeExercicio inspects when asked to verify the log; the tables below fill
// it with dates relative to current_date.
const QString LogDb = QStringLiteral(
    "create table log_db (id integer, data date, acao varchar(20), usuario varchar(30))");
// Needed by existeFotos, and also serves as a database that has no log_db at all.
const QString PatrFotos =
    QStringLiteral("create table PATR_FOTOS (natur integer, chapa integer, foto blob)");

// A QSqlDatabase of the test's own, released when the test ends.
class TConexaoTeste {
 public:
  // Every instance registers under the same connection name, so each test keeps only one alive at
  // a time.
  explicit TConexaoTeste(const QString& driver)
      : FBanco(QSqlDatabase::addDatabase(driver, QStringLiteral("teste_banco"))) {}
  ~TConexaoTeste() {
    // The handle is dropped before removeDatabase because Qt warns and keeps the connection while
    // any QSqlDatabase still refers to it.
    FBanco = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("teste_banco"));
  }
  QSqlDatabase& banco() { return FBanco; }

 private:
  QSqlDatabase FBanco;
};

class BancoFirebird : public testing::Test {
 protected:
  // Order matters: the server writes the deployment settings into the program folder before
  // TLoginsBanco reads the Folha password from that deployment.
  void SetUp() override {
    FServidor.prepararImplantacao(FInstalacao.pastaPrograma());
    FSenha = TLoginsBanco(FInstalacao.implantacao()).senha(TGrupoLogin::Folha);
  }

  // A new database in the test's folder, made of the statements given.
  QString criar(const QStringList& comandos) {
    // The pre-increment gives b1.fdb, b2.fdb and so on, so databases created within one test never
    // share a file.
    QString caminho = FPasta.filePath(QStringLiteral("b%1.fdb").arg(++FBancos));
    FServidor.criarBanco(caminho, comandos);
    return caminho;
  }

  QString porta() const { return QString::number(FServidor.porta()); }

  // An empty senha falls back to the deployment's password; passing one lets a test try a wrong
  // password.
  bool existeExercicio(const QString& caminho, bool verificaLog, const QString& senha = {},
                       const QString& dominioFabricante = {}) {
    return TZEVExisteConexaoQMRT::existeExercicio(
        QStringLiteral("127.0.0.1"), porta(), caminho, UsuarioBanco(TGrupoLogin::Folha),
        senha.isEmpty() ? FSenha : senha, verificaLog, dominioFabricante);
  }

  bool existeFotos(const QString& caminho) {
    return TZEVExisteConexaoQMRT::existeFotos(QStringLiteral("127.0.0.1"), porta(), caminho,
                                              UsuarioBanco(TGrupoLogin::Folha), FSenha);
  }

  TInstalacaoTeste FInstalacao;
  QString FSenha;

  TServidorFirebirdTeste FServidor;
  // QTemporaryDir replaces the XXXXXX and removes the folder, with every database in it, when the
  // fixture is destroyed.
  QTemporaryDir FPasta{QDir::temp().filePath(QStringLiteral("tmk-banco-XXXXXX"))};
  int FBancos = 0;
};

// The factory yields an object only for Firebird and SQL Server. The temporary returned by
// getNewSetupConnection lives until the end of the full expression, so dynamic_cast inspects a
// live object.
TEST(BancoFabrica, SomenteFirebirdESqlServerTemPreparacao) {
  EXPECT_NE(dynamic_cast<TZevSetupSQLConnectionFirebird*>(
                ZevFactorySetupConnection::getNewSetupConnection(kvxFB).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<TZevSetupSQLConnectionMSSQL*>(
                ZevFactorySetupConnection::getNewSetupConnection(kvxMSSQL).get()),
            nullptr);
  // Streaming int(outro) makes a failure report which engine ordinal wrongly got a setup object.
  for (const TZEVBancoDadosEnum outro : {kvxOracle, kvxSybase, kvxSQLite})
    EXPECT_EQ(ZevFactorySetupConnection::getNewSetupConnection(outro), nullptr) << int(outro);
}

TEST(BancoSqlServer, AutenticacaoDoWindowsComValoresQueNaoAcrescentamAtributos) {
  TConexaoTeste conexao(QStringLiteral("QODBC"));
  // Server and database are each wrapped in braces, so "Folha;UID=sa" stays inside the Database
  // value instead of adding a user attribute; Windows authentication is appended as
  // Trusted_Connection.
  TZevSetupSQLConnectionMSSQL().setupConnection(conexao.banco(), QStringLiteral("srv\\SQL"),
                                                QStringLiteral("Folha;UID=sa"));
  EXPECT_EQ(conexao.banco().databaseName(),
            QStringLiteral("Driver={SQL Server};Server={srv\\SQL};Database={Folha;UID=sa};"
                           "Trusted_Connection=Yes;"));
  // setupConnection only configures the handle; it never opens it.
  EXPECT_FALSE(conexao.banco().isOpen());
}

// One case: the load failure as reported, the machine type the program was built for, and the
// exact status line expected.
struct CasoFalhaCliente {
  plataforma::TFalhaDll falha;
  std::uint16_t maquinaPrograma;
  const char* esperado;
};

// What the status log says of a Firebird client that did not load, for either build.
TEST(BancoFalhaCliente, AusenteDeOutraArquiteturaOuComOMotivoDoSistema) {
  using plataforma::MaquinaX64;
  using plataforma::MaquinaX86;
  const std::string aoLado = R"(C:\Tamaskel\QMRT\fbclient.dll)";
  const std::string instancia = R"(C:\Program Files\Firebird\Firebird_2_5\bin\fbclient.dll)";
  // When the failure carries a path and a machine type that differs from the program's, the line
  // names the folder and both bit widths. With the same machine type, or machine 0, it gives the
  // system's reason with the full path. Without a path it uses just the dll name.
  const CasoFalhaCliente casos[] = {
      {{true, "não encontrado", {}, 0},
       MaquinaX64,
       "Cliente do Firebird (fbclient.dll) não encontrado"},
      {{false, "inválido", aoLado, MaquinaX86},
       MaquinaX64,
       "O cliente do Firebird em C:\\Tamaskel\\QMRT é de 32 bits; esta versão do utilitário é "
       "de 64 bits."},
      {{false, "inválido", instancia, MaquinaX64},
       MaquinaX86,
       "O cliente do Firebird em C:\\Program Files\\Firebird\\Firebird_2_5\\bin é de 64 bits; "
       "esta versão do utilitário é de 32 bits."},
      {{false, "Módulo não encontrado.", aoLado, MaquinaX64},
       MaquinaX64,
       "Cliente do Firebird (C:\\Tamaskel\\QMRT\\fbclient.dll) não carregou: Módulo não "
       "encontrado."},
      {{false, "Não é um aplicativo válido.", aoLado, 0},
       MaquinaX64,
       "Cliente do Firebird (C:\\Tamaskel\\QMRT\\fbclient.dll) não carregou: Não é um aplicativo "
       "válido."},
      {{false, "Acesso negado.", {}, 0},
       MaquinaX86,
       "Cliente do Firebird (fbclient.dll) não carregou: Acesso negado."},
  };
  for (const CasoFalhaCliente& caso : casos)
    EXPECT_EQ(FalhaClienteFirebird(caso.falha, caso.maquinaPrograma),
              QString::fromUtf8(caso.esperado));
}

struct CasoNome {
  const char* servidor;
  const char* caminho;
  const char* esperado;
};

// Makes gtest label a case by its expected name instead of dumping the struct's bytes.
void PrintTo(const CasoNome& caso, std::ostream* saida) {
  *saida << caso.esperado;
}

// Inherits BancoFirebird so SetUp runs, although this test only builds the name and never opens
// the database.
class BancoFirebirdNome : public BancoFirebird, public testing::WithParamInterface<CasoNome> {};

TEST_P(BancoFirebirdNome, NomeDoBancoELoginDaFolha) {
  TConexaoTeste conexao(QStringLiteral("QIBASE"));
  // A separate installation whose Folha password the test writes itself, so the login read back
  // can be compared to a known value.
  const TInstalacaoTeste instalacao;
  TArquivoIni(instalacao.arquivoImplantacao())
      .gravarTexto(QStringLiteral("BANCO"), QStringLiteral("SenhaFolha"),
                   QStringLiteral("senha da folha"));
  // An empty server yields the bare path; otherwise the result is "server:path", with any "/port"
  // suffix kept as given.
  TZevSetupSQLConnectionFirebird(TLoginsBanco(instalacao.implantacao()))
      .setupConnection(conexao.banco(), GetParam().servidor, GetParam().caminho);
  EXPECT_EQ(conexao.banco().databaseName(), QString::fromUtf8(GetParam().esperado));
  EXPECT_EQ(conexao.banco().userName(), QStringLiteral("KVXZEV"));
  EXPECT_EQ(conexao.banco().password(), QStringLiteral("senha da folha"));
  EXPECT_FALSE(conexao.banco().isOpen());
}

// Test names: "local" for a path alone, else the server with its signs as underscores
// ("servidor_10_0_0_5_3051").
std::string nomeDoCasoNome(const testing::TestParamInfo<CasoNome>& caso) {
  // Dereferencing reads the first character, so an empty server string selects "local".
  std::string nome = *caso.param.servidor ? "servidor_" : "local";
  for (const char* letra = caso.param.servidor; *letra; ++letra)
    nome += std::isalnum(static_cast<unsigned char>(*letra)) ? *letra : '_';
  return nome;
}

INSTANTIATE_TEST_SUITE_P(
    Tabela, BancoFirebirdNome,
    testing::Values(CasoNome{"", "/dados/QMRT.FDB", "/dados/QMRT.FDB"},
                    CasoNome{"servidor", "C:\\Dados\\QMRT.FDB", "servidor:C:\\Dados\\QMRT.FDB"},
                    CasoNome{"10.0.0.5/3051", "/dados/QMRT.FDB", "10.0.0.5/3051:/dados/QMRT.FDB"}),
    nomeDoCasoNome);

// octet_length equals the character count only if each letter takes one byte. The three accented
// letters would make 21 bytes in UTF-8 against 18 characters, so a wrong connection charset fails
// the second check.
TEST_F(BancoFirebird, TextoWin1252ChegaComoUnicode) {
  const QString cidade = QStringLiteral("São João d'Aliança");
  const QString caminho =
      criar({QStringLiteral("create table cidade (nome varchar(40))"),
             QStringLiteral("insert into cidade values ('São João d''Aliança')")});
  TConexaoTeste conexao(QStringLiteral("QIBASE"));
  TZevSetupSQLConnectionFirebird(TLoginsBanco(FInstalacao.implantacao()))
      .setupConnection(conexao.banco(), FServidor.servidor(), caminho);
  // ASSERT stops the test when open fails and prints the driver's error text.
  ASSERT_TRUE(conexao.banco().open()) << conexao.banco().lastError().text().toStdString();
  QSqlQuery consulta(conexao.banco());
  ASSERT_TRUE(consulta.exec(QStringLiteral("select nome, octet_length(nome) from cidade")));
  ASSERT_TRUE(consulta.next());
  EXPECT_EQ(consulta.value(0).toString(), cidade);
  EXPECT_EQ(consulta.value(1).toInt(), cidade.size()) << "o texto não foi gravado em WIN1252";
}

TEST_F(BancoFirebird, ArquivoLocalAusenteNaoContataNinguem) {
  // This listener takes a free local port that is handed over as the server's port. The missing
  // local file must be rejected before any connection is attempted, so both probes return false
  // quickly and nothing reaches the listener.
  QTcpServer vigia;
  ASSERT_TRUE(vigia.listen(QHostAddress::LocalHost));
  const QString ausente = FPasta.filePath(QStringLiteral("ausente.fdb"));
  const QString portaVigia = QString::number(vigia.serverPort());
  const QString usuario = UsuarioBanco(TGrupoLogin::Folha);
  const QString senha = FSenha;
  QElapsedTimer relogio;
  relogio.start();
  EXPECT_FALSE(TZEVExisteConexaoQMRT::existeExercicio(QStringLiteral("localhost"), portaVigia,
                                                      ausente, usuario, senha, false, QString()));
  EXPECT_FALSE(TZEVExisteConexaoQMRT::existeFotos(QStringLiteral("localhost"), portaVigia, ausente,
                                                  usuario, senha));
  // The 100 ms bound shows that no connect timeout was waited out.
  EXPECT_LT(relogio.elapsed(), 100);
  EXPECT_FALSE(vigia.waitForNewConnection(50));
}

// One log case: a label, the log_db inserts, and the expected existeExercicio result when the log
// is verified.
struct CasoLog {
  const char* nome;
  QStringList linhas;
  bool comAtividade;
};

void PrintTo(const CasoLog& caso, std::ostream* saida) {
  *saida << caso.nome;
}

class BancoFirebirdLog : public BancoFirebird, public testing::WithParamInterface<CasoLog> {};

TEST_P(BancoFirebirdLog, AtividadeRecenteDecideQuandoOLogEVerificado) {
  // The table is created first, then the case's rows.
  const QString caminho = criar(QStringList{LogDb} + GetParam().linhas);
  // Without log verification, the readable table alone is enough for a true result.
  EXPECT_EQ(existeExercicio(caminho, true), GetParam().comAtividade);
  EXPECT_TRUE(existeExercicio(caminho, false));
}

QString linha(int id, const char* data, const char* acao, const char* usuario) {
  return QStringLiteral("insert into log_db values (%1, %2, '%3', '%4')")
      .arg(id)
      .arg(QString::fromLatin1(data), QString::fromLatin1(acao), QString::fromLatin1(usuario));
}

// Rows dated today or yesterday count as activity; two days back does not. The ENTROU, SAIU, MSG
// and ACESSO actions do not count, and neither does a row by the user of the "suporte" case.
INSTANTIATE_TEST_SUITE_P(
    Tabela, BancoFirebirdLog,
    testing::Values(CasoLog{"vazio", {}, false},
                    CasoLog{"hoje", {linha(1, "current_date", "ALTEROU", "MARIA")}, true},
                    CasoLog{"ontem", {linha(1, "current_date - 1", "INCLUIU", "MARIA")}, true},
                    CasoLog{"antigo", {linha(1, "current_date - 2", "ALTEROU", "MARIA")}, false},
                    CasoLog{"entradas",
                            {linha(1, "current_date", "ENTROU", "MARIA"),
                             linha(2, "current_date", "SAIU", "MARIA"),
                             linha(3, "current_date", "MSG", "MARIA"),
                             linha(4, "current_date", "ACESSO", "MARIA")},
                            false},
                    CasoLog{"suporte", {linha(1, "current_date", "ALTEROU", "*S****I*")}, false}),
    [](const testing::TestParamInfo<CasoLog>& caso) { return std::string(caso.param.nome); });

// The domain stays as first read in the process, so the deployment file takes whatever is kept.
TEST_F(BancoFirebird, DominioDoFabricanteDispensaAtividade) {
  const QString caminho = criar({LogDb});
  // GetUserDomain may already hold a value read earlier in the process. Writing its own result as
  // DominioWindows makes the maker's domain equal the current one, so existeExercicio passes with
  // an empty log_db.
  qputenv("USERDOMAIN", "dominio-do-teste");
  TArquivoIni(FInstalacao.arquivoImplantacao())
      .gravarTexto(QStringLiteral("BANCO"), QStringLiteral("DominioWindows"),
                   TZEVFuncoesAPI::GetUserDomain());
  const TLoginsBanco logins(FInstalacao.implantacao());
  EXPECT_TRUE(existeExercicio(caminho, true, {}, logins.dominioWindowsFabricante()));
  // Removed again so later tests in the process see no domain.
  qunsetenv("USERDOMAIN");
}

// Run on its own (as CTest does), the process has no domain at all.
TEST_F(BancoFirebird, DominioVazioNuncaEODoFabricante) {
  const QString caminho = criar({LogDb});
  // With no domain in the environment and an empty DominioWindows, equal empty values must not
  // count as the maker's domain, so the empty log yields false.
  qunsetenv("USERDOMAIN");
  TArquivoIni(FInstalacao.arquivoImplantacao())
      .gravarTexto(QStringLiteral("BANCO"), QStringLiteral("DominioWindows"), QString());
  const TLoginsBanco logins(FInstalacao.implantacao());
  EXPECT_FALSE(existeExercicio(caminho, true, {}, logins.dominioWindowsFabricante()));
}

TEST_F(BancoFirebird, SemAcessoOuSemTabelaNaoHaExercicio) {
  // A file without log_db yields false whether or not the log is verified. A wrong password fails
  // even where activity exists, and so does a missing file.
  const QString semTabela = criar({PatrFotos});
  const QString comAtividade = criar({LogDb, linha(1, "current_date", "ALTEROU", "MARIA")});
  EXPECT_FALSE(existeExercicio(semTabela, true));
  EXPECT_FALSE(existeExercicio(semTabela, false));
  EXPECT_FALSE(existeExercicio(comAtividade, true, QStringLiteral("senha-errada")));
  EXPECT_FALSE(existeExercicio(FPasta.filePath(QStringLiteral("ausente.fdb")), false));
}

TEST_F(BancoFirebird, FotosExistemQuandoATabelaPodeSerLida) {
  // Being able to read PATR_FOTOS is enough: empty or with a null blob it counts, and it fails
  // only when the table is absent.
  EXPECT_TRUE(existeFotos(criar({PatrFotos})));
  EXPECT_TRUE(existeFotos(
      criar({PatrFotos, QStringLiteral("insert into PATR_FOTOS values (1, 2, null)")})));
  EXPECT_FALSE(existeFotos(criar({LogDb})));
}

TEST_F(BancoFirebird, PortaDoServidorAtivaEPortaFechadaNao) {
  EXPECT_TRUE(TZEVExisteConexaoQMRT::isPortaAtiva(QStringLiteral("127.0.0.1"), porta()));
  QTcpServer fechado;
  // Listening and then closing leaves a local port known to be free for the negative check.
  ASSERT_TRUE(fechado.listen(QHostAddress::LocalHost));
  const QString portaFechada = QString::number(fechado.serverPort());
  fechado.close();
  EXPECT_FALSE(TZEVExisteConexaoQMRT::isPortaAtiva(QStringLiteral("127.0.0.1"), portaFechada));
}

}  // namespace
