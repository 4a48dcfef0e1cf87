// The helpers' Linux forms; their Windows forms are tested under Wine (tests/windows).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSysInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <map>
#include <optional>

#include "support/ambiente.h"
#include "support/excecoes.h"
#include "support/funcoes_api.h"

#ifndef _WIN32

namespace {

using V = TValorAmbiente;

// Sets and unsets environment variables for one test, and puts them back at its end.
class TAmbiente {
 public:
  // Each pair goes through definir: a value sets the variable, and nullopt unsets it.
  TAmbiente(std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> valores) {
    for (const auto& [nome, valor] : valores) definir(nome, valor);
  }
  // Puts back every variable the object touched, either to its old value or unset if it had none.
  ~TAmbiente() {
    for (const auto& [nome, valor] : FAnteriores) {
      if (valor)
        qputenv(nome.c_str(), *valor);
      else
        qunsetenv(nome.c_str());
    }
  }
  TAmbiente(const TAmbiente&) = delete;
  TAmbiente& operator=(const TAmbiente&) = delete;

  void definir(const char* nome, const std::optional<QByteArray>& valor) {
    // Only the first change to a name records the old value, so a second definir cannot overwrite
    // the original.
    if (!FAnteriores.count(nome))
      FAnteriores[nome] =
          qEnvironmentVariableIsSet(nome) ? std::optional(qgetenv(nome)) : std::nullopt;
    if (valor)
      qputenv(nome, *valor);
    else
      qunsetenv(nome);
  }

 private:
  std::map<std::string, std::optional<QByteArray>> FAnteriores;
};

// Means "unset", unlike "", which sets the variable to an empty value.
const std::nullopt_t ausente = std::nullopt;

// Each value reads its Windows variable first and falls back to the POSIX one. User and computer
// names come upper-cased ("joão" gives "JOÃO"), the temporary folder falls back to /tmp, and local
// app data falls back to HOME plus "/.local/share".
TEST(ValorAmbiente, VariavelDoWindowsDepoisAsDoPosix) {
  // With COMPUTERNAME unset, the computer name falls back to the machine's host name, upper-cased.
  const QString host = QSysInfo::machineHostName().toUpper();
  const struct {
    V valor;
    std::initializer_list<std::pair<const char*, std::optional<QByteArray>>> variaveis;
    QString esperado;
  } casos[] = {
      {V::Usuario, {{"USERNAME", "joão"}, {"USER", "x"}}, "JOÃO"},
      {V::Usuario, {{"USERNAME", ausente}, {"USER", "maria"}}, "MARIA"},
      {V::Usuario, {{"USERNAME", ""}, {"USER", ausente}}, ""},
      {V::Temporario, {{"TEMP", "/var/Tmp"}, {"TMPDIR", "/x"}}, "/var/Tmp"},
      {V::Temporario, {{"TEMP", ausente}, {"TMPDIR", "/srv/Temp"}}, "/srv/Temp"},
      {V::Temporario, {{"TEMP", ausente}, {"TMPDIR", ausente}}, "/tmp"},
      {V::Desktop, {{"HOMEPATH", "/home/Ana"}, {"HOME", "/x"}}, "/home/Ana"},
      {V::Desktop, {{"HOMEPATH", ausente}, {"HOME", "/home/Bia"}}, "/home/Bia"},
      {V::Desktop, {{"HOMEPATH", ausente}, {"HOME", ausente}}, ""},
      {V::Computador, {{"COMPUTERNAME", "pc-01"}}, "PC-01"},
      {V::Computador, {{"COMPUTERNAME", ausente}}, host},
      {V::ProgramFiles, {{"programfiles", "/opt/Programas"}}, "/opt/Programas"},
      {V::ProgramFiles, {{"programfiles", ausente}}, ""},
      {V::LocalAppData, {{"LOCALAPPDATA", "/d/Local"}, {"XDG_DATA_HOME", "/x"}}, "/d/Local"},
      {V::LocalAppData, {{"LOCALAPPDATA", ausente}, {"XDG_DATA_HOME", "/x/Dados"}}, "/x/Dados"},
      {V::LocalAppData,
       {{"LOCALAPPDATA", ausente}, {"XDG_DATA_HOME", ausente}, {"HOME", "/h"}},
       "/h/.local/share"},
      {V::LocalAppData,
       {{"LOCALAPPDATA", ausente}, {"XDG_DATA_HOME", ausente}, {"HOME", ausente}},
       ""},
  };
  // Each case gets its own TAmbiente, so its variables are put back before the next case runs.
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.esperado.toStdString());
    const TAmbiente ambiente(caso.variaveis);
    EXPECT_EQ(LerValorAmbiente(caso.valor), caso.esperado);
  }
}

// LerValorAmbiente gives an empty value when programfiles is unset, but GetProgFilesPath throws
// with this message instead.
TEST(ValorAmbiente, ProgramFilesDesconhecidoLevantaErro) {
  const TAmbiente ambiente({{"programfiles", ausente}});
  try {
    TZEVFuncoesAPI::GetProgFilesPath();
    FAIL() << "sem exceção";
  } catch (const TZEVException& erro) {
    EXPECT_EQ(erro.mensagem(), "diretório arquivos de programas não encontrado");
  }
}

TEST(ValorAmbiente, GuardadoDepoisDeConhecido) {
  // Not const, because definir is called on it between the reads.
  TAmbiente ambiente({{"USERNAME", ausente}, {"USER", ausente}});
  // Nothing is known yet, so the result is empty and is not kept.
  EXPECT_EQ(TZEVFuncoesAPI::GetUserName(), QString());
  ambiente.definir("USERNAME", "primeiro");
  EXPECT_EQ(TZEVFuncoesAPI::GetUserName(), "PRIMEIRO");
  ambiente.definir("USERNAME", "segundo");
  // Once a name is known it is kept for the process, and a new USERNAME is not read.
  EXPECT_EQ(TZEVFuncoesAPI::GetUserName(), "PRIMEIRO");
}

// Each Windows-only operation must throw TZEVException with its own name followed by ": não
// suportado neste sistema".
TEST(FuncoesAPISistema, OperacoesSoDoWindowsDizemQueNaoHaSuporte) {
  using A = TZEVFuncoesAPI;
  const QString s = QStringLiteral("Spooler");
  QStringList lista;
  const std::pair<const char*, std::function<void()>> operacoes[] = {
      {"SetGlobalEnvironment", [] { A::SetGlobalEnvironment("TMK", "1"); }},
      {"disqueteNoDrive", [] { A::disqueteNoDrive(u'a'); }},
      {"exeAberto", [] { A::exeAberto("Classe", "Titulo"); }},
      {"serviceStart", [&] { A::serviceStart({}, s); }},
      {"serviceStop", [&] { A::serviceStop({}, s); }},
      {"GetServiceHandle", [&] { A::GetServiceHandle({}, s); }},
      {"winExit", [] { A::winExit(0); }},
      {"GetServiceList", [&] { A::GetServiceList({}, 0x30, 3, lista); }},
      {"findService", [&] { A::findService(s); }},
      {"setServiceDescription", [&] { A::setServiceDescription(s, "x"); }},
      {"getServiceDescription", [&] { A::getServiceDescription(s); }},
  };
  // Each operation runs in its own try, so one that does not throw is reported and the rest still
  // run.
  for (const auto& [nome, operacao] : operacoes) {
    SCOPED_TRACE(nome);
    try {
      operacao();
      ADD_FAILURE() << "sem exceção";
    } catch (const TZEVException& erro) {
      EXPECT_EQ(erro.mensagem(), QString::fromUtf8(nome) + ": não suportado neste sistema");
    }
  }
}

TEST(FuncoesAPISistema, ProcessoProprioAchadoEmQualquerCaixa) {
  const QString caminho = QCoreApplication::applicationFilePath();
  const QString nome = QFileInfo(caminho).fileName();
  const auto eu = static_cast<quint32>(QCoreApplication::applicationPid());
  // Other tests of this program, of this build and of the other, may run at the same time: by
  // name or by path, this process is one of those found.
  for (const QString& procurado : {nome, nome.toUpper(), caminho.toUpper()}) {
    SCOPED_TRACE(procurado.toStdString());
    // The process is found by bare name, by upper-cased name and by upper-cased full path, so
    // matching ignores case.
    EXPECT_NE(TZEVFuncoesAPI::findProcess(procurado), 0u);
    // The count is checked as at least one, since other runs of this program may be counted too.
    EXPECT_GE(TZEVFuncoesAPI::findProcessCount(procurado), 1u);
  }
  EXPECT_EQ(TZEVFuncoesAPI::findProcess(QStringLiteral("nao_existe_tmk")), 0u);
  EXPECT_EQ(TZEVFuncoesAPI::findProcessCount(QStringLiteral("nao_existe_tmk")), 0u);
  // The command line must start with the executable's own path.
  EXPECT_TRUE(TZEVFuncoesAPI::findProcessCommandLine(eu).startsWith(caminho));
  // On Linux the main thread's id equals the process id.
  EXPECT_TRUE(TZEVFuncoesAPI::GetThreadsList(eu).contains(eu));
  // A pid far above any in use has no threads, and asking for its command line throws.
  EXPECT_TRUE(TZEVFuncoesAPI::GetThreadsList(0x7FFFFFF0u).isEmpty());
  EXPECT_THROW(TZEVFuncoesAPI::findProcessCommandLine(0x7FFFFFF0u), TZEVException);
}

// Checks up to 50 times, 100 ms apart, for about five seconds in all, then checks once more.
bool esperarAte(const std::function<bool()>& condicao) {
  for (int tentativa = 0; tentativa < 50; ++tentativa) {
    if (condicao()) return true;
    QThread::msleep(100);
  }
  return condicao();
}

// The folder name has blanks and the argument string has double quotes; the quoted words must
// arrive as one argument.
TEST(FuncoesAPISistema, AbreExeNumCaminhoComEspacoEPassaOsParametros) {
  const QTemporaryDir pasta;
  ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("pasta com espaço")));
  const QString programa = pasta.filePath(QStringLiteral("pasta com espaço/programa"));
  QFile roteiro(programa);
  ASSERT_TRUE(roteiro.open(QIODevice::WriteOnly));
  roteiro.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/saida\"\n");
  roteiro.close();
  roteiro.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  EXPECT_TRUE(TZEVFuncoesAPI::abreExe(programa, QStringLiteral("um \"dois três\""), true, true));
  QFile saida(pasta.filePath(QStringLiteral("pasta com espaço/saida")));
  ASSERT_TRUE(saida.open(QIODevice::ReadOnly));
  // "um" and "dois três" on separate lines show the parameter string was split like a command
  // line.
  EXPECT_EQ(QString::fromUtf8(saida.readAll()), "um\ndois três\n");
  // A program that does not exist makes abreExe return false.
  EXPECT_FALSE(
      TZEVFuncoesAPI::abreExe(pasta.filePath(QStringLiteral("nao existe")), {}, false, true));
}

TEST(FuncoesAPISistema, TerminaTodosOsProcessosDoPrograma) {
  const QTemporaryDir pasta;
  const QString dorminhoco = pasta.filePath(QStringLiteral("Dorminhoco"));
  // A copy of sleep under a new name, so only the processes started here match.
  ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), dorminhoco));
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(TZEVFuncoesAPI::abreExe(dorminhoco, QStringLiteral("30"), false, false));
  // The processes are counted by name, in any case.
  ASSERT_TRUE(esperarAte([] { return TZEVFuncoesAPI::findProcessCount("DORMINHOCO") == 2; }));
  // Ends every process with that name and returns true. Once none is left, a second call returns
  // false.
  EXPECT_TRUE(TZEVFuncoesAPI::terminaProcesso(QStringLiteral("dorminhoco")));
  EXPECT_TRUE(esperarAte([] { return TZEVFuncoesAPI::findProcessCount("dorminhoco") == 0; }));
  EXPECT_FALSE(TZEVFuncoesAPI::terminaProcesso(QStringLiteral("dorminhoco")));

  ASSERT_TRUE(TZEVFuncoesAPI::abreExe(dorminhoco, QStringLiteral("30"), false, false));
  ASSERT_TRUE(esperarAte([] { return TZEVFuncoesAPI::findProcessCount("dorminhoco") == 1; }));
  // A full path in another folder does not match, even though the file name does.
  EXPECT_FALSE(TZEVFuncoesAPI::terminaProcesso(QStringLiteral("/outra/pasta/Dorminhoco")));
  // The right full path, upper-cased, still matches.
  EXPECT_TRUE(TZEVFuncoesAPI::terminaProcesso(dorminhoco.toUpper()));
  EXPECT_TRUE(esperarAte([] { return TZEVFuncoesAPI::findProcessCount("dorminhoco") == 0; }));
}

TEST(FuncoesAPISistema, MaquinaEPortaTcp) {
  // 64 bits is expected exactly when the processor is x86_64.
  EXPECT_EQ(TZEVFuncoesAPI::isComputer64Bits(), QSysInfo::currentCpuArchitecture() == "x86_64");
  const QString endereco = TZEVFuncoesAPI::GetIpAdress();
  // A machine with no network may give an empty address; any address given must be IPv4 and not
  // loopback.
  if (!endereco.isEmpty()) {
    const QHostAddress lido(endereco);
    EXPECT_EQ(lido.protocol(), QAbstractSocket::IPv4Protocol);
    EXPECT_FALSE(lido.isLoopback());
  }

  quint16 fechada = 0;
  {
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    fechada = servidor.serverPort();
    EXPECT_TRUE(TZEVFuncoesAPI::isPortTCPOpen(servidor.serverPort(), "127.0.0.1"));
    EXPECT_FALSE(TZEVFuncoesAPI::isPortTCPOpen(servidor.serverPort(), "localhost"));
  }
  // Once the server is gone the same port is closed, and an empty host also gives false.
  EXPECT_FALSE(TZEVFuncoesAPI::isPortTCPOpen(fechada, "127.0.0.1"));
  EXPECT_FALSE(TZEVFuncoesAPI::isPortTCPOpen(fechada, ""));
}

QByteArray conteudo(const QString& caminho) {
  QFile arquivo(caminho);
  // The marker never equals written data, so an unreadable file fails the comparison.
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray("<ilegível>");
}

void gravar(const QString& caminho, const QByteArray& dados) {
  QFile arquivo(caminho);
  // On failure, the ASSERT ends only this helper, not the calling test.
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write(dados);
}

TEST(FuncoesAPIArquivos, CopiaSobrescreveDestino) {
  const QTemporaryDir pasta;
  const QString fonte = pasta.filePath(QStringLiteral("fonte.bin"));
  const QString destino = pasta.filePath(QStringLiteral("destino.bin"));
  // 3 MiB plus 17 bytes, 3145745 in all, over a shorter old target: the copy must replace the
  // target entirely.
  const QByteArray dados(3 * 1024 * 1024 + 17, 'x');
  gravar(fonte, dados);
  gravar(destino, "antigo");
  EXPECT_TRUE(TZEVFuncoesAPI::ZEVCopyFile(fonte, destino));
  EXPECT_EQ(conteudo(destino), dados);
}

// A missing source must throw with a message giving both paths and the reason.
TEST(FuncoesAPIArquivos, CopiaQueFalhaDeixaODestinoComoEstava) {
  const QTemporaryDir pasta;
  const QString destino = pasta.filePath(QStringLiteral("destino.bin"));
  gravar(destino, "bom");
  const QString sumiu = pasta.filePath(QStringLiteral("sumiu.bin"));
  try {
    TZEVFuncoesAPI::ZEVCopyFile(sumiu, destino);
    ADD_FAILURE() << "sem exceção";
  } catch (const TZEVException& erro) {
    EXPECT_EQ(erro.mensagem(), QStringLiteral("Não foi possível copiar \"%1\" para \"%2\". "
                                              "Arquivo Fonte Inválido")
                                   .arg(sumiu, destino));
  }
  // Reading fails at the first byte.
  EXPECT_THROW(TZEVFuncoesAPI::ZEVCopyFile(QStringLiteral("/proc/self/mem"), destino),
               TZEVException);
  // Says it is empty, then yields bytes.
  EXPECT_FALSE(TZEVFuncoesAPI::ZEVCopyFile(QStringLiteral("/proc/self/status"), destino));
  // A target inside a missing folder throws.
  EXPECT_THROW(TZEVFuncoesAPI::ZEVCopyFile(destino, pasta.filePath("nao/existe/copia.bin")),
               TZEVException);
  // After all these failures the target still holds "bom", and no stray file is left in the
  // folder.
  EXPECT_EQ(conteudo(destino), "bom");
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::Files), QStringList{"destino.bin"});
}

// The freedesktop trash of a home made for the test.
class TesteLixeira : public ::testing::Test {
 protected:
  // Points HOME and XDG_DATA_HOME into the temporary home, so the trash is its .local/share/Trash.
  // The folder gets a plain file, a hidden file and a subfolder.
  void SetUp() override {
    ASSERT_TRUE(FCasa.isValid());
    FAmbiente.definir("HOME", FCasa.path().toUtf8());
    FAmbiente.definir("XDG_DATA_HOME", FCasa.filePath(".local/share").toUtf8());
    QDir(FCasa.path()).mkpath(QStringLiteral("pasta/sub"));
    gravar(FCasa.filePath("pasta/a.txt"), "a");
    gravar(FCasa.filePath("pasta/.oculto"), "o");
    gravar(FCasa.filePath("pasta/sub/b.txt"), "b");
  }

  QString pasta() const { return FCasa.filePath(QStringLiteral("pasta")); }
  // Lists the trash's files folder sorted by name, hidden entries included.
  QStringList naLixeira() const {
    return QDir(FCasa.filePath(".local/share/Trash/files"))
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }

 private:
  // Declared before FAmbiente, so it is destroyed after it: the variables come back first, and
  // then the home is removed.
  QTemporaryDir FCasa;
  TAmbiente FAmbiente{};
};

// The folder itself stays but ends up empty, and each of its entries, hidden ones included, goes
// to the trash.
TEST_F(TesteLixeira, LimparPastaMandaCadaEntradaParaALixeira) {
  TZEVFuncoesAPI::ClearDirectory(pasta());
  EXPECT_TRUE(QDir(pasta()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  EXPECT_EQ(naLixeira(), (QStringList{".oculto", "a.txt", "sub"}));
}

TEST_F(TesteLixeira, PastaInteiraParaALixeiraOuApagada) {
  // The whole folder goes into the trash under its own name.
  TZEVFuncoesAPI::MoveDirToTrash(pasta());
  EXPECT_FALSE(QFileInfo::exists(pasta()));
  EXPECT_EQ(naLixeira(), QStringList{"pasta"});

  // Running SetUp again rebuilds the folder for the next operation.
  SetUp();
  // The trash still holds a single entry, so this folder did not go there as a second one.
  TZEVFuncoesAPI::RemoveDirectory(pasta());
  EXPECT_FALSE(QFileInfo::exists(pasta()));
  EXPECT_EQ(naLixeira(), QStringList{"pasta"});

  // Once the folder is gone, and also for an empty path, each operation throws.
  for (const auto& operacao : {TZEVFuncoesAPI::ClearDirectory, TZEVFuncoesAPI::MoveDirToTrash,
                               TZEVFuncoesAPI::RemoveDirectory}) {
    EXPECT_THROW(operacao(pasta()), TZEVException);
    EXPECT_THROW(operacao(QString()), TZEVException);
  }
}

}  // namespace

#endif
