// The scheduler layer against stand-ins of systemctl, crontab and schtasks put first on the PATH:
// what each form writes, what it runs, and that the job it makes starts the program as it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "comum/agendador_teste.h"
#include "comum/arquivos_teste.h"
#include "support/agendador.h"
#include "support/excecoes.h"

namespace {

// The scheduler's crontab line must end with this tag. None of the user's own lines in these tests
// carry it, so counting lines shows how many the scheduler left.
const QString MarcaCron = QStringLiteral("# ftptamaskel-envio-automatico");

// A program that writes the arguments it got, one per line, beside itself.
QString programaQueAnota(const QString& pasta) {
  // The folder comes from the test's temporary area and may not exist yet. Its name holds blanks,
  // quotes and percent signs on purpose.
  QDir().mkpath(pasta);
  QString programa = QDir(pasta).filePath(QStringLiteral("FTPTamaskel"));
  // Writes "$@" one argument per line, so an argument split by bad quoting shows as extra lines.
  // dirname "$0" puts the record beside the script whatever directory the job starts in.
  GravarArquivo(programa, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/argumentos\"\n");
  // Execute for the owner is enough, since the job and /bin/sh run as this same user.
  QFile::setPermissions(programa, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return programa;
}

// A missing record reads as empty, which never equals the expected text, so a job that did not run
// fails the check.
QString argumentosAnotados(const QString& programa) {
  return QString::fromUtf8(
      LerArquivo(QFileInfo(programa).dir().filePath(QStringLiteral("argumentos"))));
}

// Paths that quoting must carry whole: blanks, quotes, the signs cron and systemd read.
const QString PastasDificeis[] = {QStringLiteral("Meus Programas"),
                                  QStringLiteral("it's 100% $HOME"), QStringLiteral("a\\b \"c\"")};

// Two schedulings in a row must leave a single line with the later time. Removal must give back
// the user's lines untouched.
TEST(AgendadorCrontab, LinhaRodaOProgramaEOutrasLinhasFicam) {
  const TFerramentasAgendamento ferramentas(false);
  const QStringList outras{QStringLiteral("MAILTO=suporte@exemplo"),
                           QStringLiteral("0 1 * * * /usr/local/bin/backup.sh  # noturno")};
  for (const QString& pasta : PastasDificeis) {
    SCOPED_TRACE(pasta.toStdString());
    // The table is rewritten at each pass, so every folder starts from the user's two lines alone.
    ferramentas.gravarTabela(outras);
    const QString programa = programaQueAnota(ferramentas.caminho(pasta));
    TAgendadorCrontab agendador;
    agendador.agendar(QTime(23, 5), programa);
    agendador.agendar(QTime(6, 30), programa);

    const QStringList tabela = ferramentas.tabela();
    // Three lines means the user's two plus exactly one of the scheduler's, so the first call's
    // line was replaced rather than kept.
    ASSERT_EQ(tabela.size(), 3) << tabela.join(u'\n').toStdString();
    EXPECT_EQ(tabela.mid(0, 2), outras);
    // Cron fields run minute then hour, so 06:30 becomes "30 6" with no leading zero, and the
    // later call wins over 23:05.
    EXPECT_TRUE(tabela[2].startsWith(QStringLiteral("30 6 * * * "))) << tabela[2].toStdString();
    EXPECT_TRUE(tabela[2].endsWith(MarcaCron));
    QProcess sh;
    // Cron hands a line's command part to sh -c, so running it the same way tests the quoting of
    // each hard folder name.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), ComandoDaLinhaCron(tabela[2])});
    ASSERT_TRUE(sh.waitForFinished());
    EXPECT_EQ(sh.exitCode(), 0) << sh.readAllStandardError().toStdString();
    // One line holding the word alone proves the program was found at its path and got a single
    // argument.
    EXPECT_EQ(argumentosAnotados(programa), QStringLiteral("enviar-automatico\n"));

    agendador.remover();
    EXPECT_EQ(ferramentas.tabela(), outras);
  }
}

// Removing when no scheduler line exists must only list the table, first with no table and then
// with one user line, and must never write it.
TEST(AgendadorCrontab, RemoverSemALinhaNaoReescreveATabela) {
  const TFerramentasAgendamento ferramentas(false);
  TAgendadorCrontab agendador;
  agendador.remover();
  ferramentas.gravarTabela({QStringLiteral("MAILTO=x")});
  agendador.remover();
  // Any call other than "-l" would be a write of the table.
  for (const QStringList& chamada : ferramentas.chamadas(QStringLiteral("crontab")))
    EXPECT_EQ(chamada, QStringList{QStringLiteral("-l")});
  EXPECT_EQ(ferramentas.tabela(), QStringList{QStringLiteral("MAILTO=x")});
}

// The user's other lines are bytes the program does not read: in Latin-1 or no encoding at all,
// they come back as they were.
TEST(AgendadorCrontab, OutrasLinhasVoltamByteAByte) {
  const TFerramentasAgendamento ferramentas(false);
  const QByteArray outras =
      "# caf\xe9 das 6h, em Latin-1\n"
      "0 6 * * * /opt/c\xc3\xa9u/backup.sh \xff\xfe \xed\xa0\x80 # noturno\n";
  const QString tabela = ferramentas.caminho(QStringLiteral("tabela"));
  GravarArquivo(tabela, outras);
  TAgendadorCrontab agendador;
  agendador.agendar(QTime(2, 0), programaQueAnota(ferramentas.caminho(QStringLiteral("bin"))));
  // The scheduler's line goes after the user's bytes, which must come first and unchanged.
  EXPECT_TRUE(LerArquivo(tabela).startsWith(outras));
  agendador.remover();
  // After removal the file equals the original bytes exactly, so no line was decoded and
  // re-encoded on the way.
  EXPECT_EQ(LerArquivo(tabela), outras);
}

TEST(AgendadorSystemd, UnidadesLigadasPeloSystemctlDoUsuario) {
  const TFerramentasAgendamento ferramentas(true);
  const QString pastaUnidades = ferramentas.caminho(QStringLiteral("unidades"));
  const QString programa =
      programaQueAnota(ferramentas.caminho(QStringLiteral("FTP 100% Tamaskel")));
  // The unit files go into the folder given here, and they are switched on through systemctl
  // --user.
  TAgendadorSystemd agendador(pastaUnidades);
  agendador.agendar(QTime(23, 5), programa);

  const QString servico = QString::fromUtf8(LerArquivo(
      QDir(pastaUnidades).filePath(QStringLiteral("ftptamaskel-envio-automatico.service"))));
  const QString timer = QString::fromUtf8(LerArquivo(
      QDir(pastaUnidades).filePath(QStringLiteral("ftptamaskel-envio-automatico.timer"))));
  // systemd expands % specifiers in ExecStart, so a literal percent is doubled: "FTP 100%
  // Tamaskel" is expected as "FTP 100%% Tamaskel", quoted whole for its blanks.
  QString execStart = programa;
  execStart.replace(u'%', QStringLiteral("%%"));
  EXPECT_TRUE(
      servico.contains(QStringLiteral("\nExecStart=\"%1\" enviar-automatico\n").arg(execStart)))
      << servico.toStdString();
  // 23:05 must be written as "23:05:00" on every day. Persistent=true makes systemd run a start
  // missed while the machine was off.
  EXPECT_TRUE(timer.contains(QStringLiteral("\nOnCalendar=*-*-* 23:05:00\nPersistent=true\n")))
      << timer.toStdString();
  EXPECT_TRUE(timer.contains(QStringLiteral("\nWantedBy=timers.target\n")));
  const QString nomeTimer = QStringLiteral("ftptamaskel-envio-automatico.timer");
  // The list opens with show-environment, but mid(1) drops it: agendar is expected to call only
  // daemon-reload and then enable --now.
  const QList<QStringList> ligar{
      {QStringLiteral("--user"), QStringLiteral("show-environment")},
      {QStringLiteral("--user"), QStringLiteral("daemon-reload")},
      {QStringLiteral("--user"), QStringLiteral("enable"), QStringLiteral("--now"), nomeTimer}};
  EXPECT_EQ(ferramentas.chamadas(QStringLiteral("systemctl")), ligar.mid(1));

  // Removal must delete both unit files, leaving the folder empty. It must then call disable --now
  // and daemon-reload, after the two earlier calls.
  agendador.remover();
  EXPECT_FALSE(QFile::exists(QDir(pastaUnidades).filePath(nomeTimer)));
  EXPECT_TRUE(QDir(pastaUnidades).isEmpty());
  EXPECT_EQ(ferramentas.chamadas(QStringLiteral("systemctl")).mid(2),
            (QList<QStringList>{{QStringLiteral("--user"), QStringLiteral("disable"),
                                 QStringLiteral("--now"), nomeTimer},
                                {QStringLiteral("--user"), QStringLiteral("daemon-reload")}}));
}

// systemd's own reading of the service: the program found where it is.
TEST(AgendadorSystemd, OSystemdLeOServicoComoEscrito) {
  // Without systemd-analyze on the machine nothing can check the unit, so the test is skipped.
  const QString analise = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
  if (analise.isEmpty()) GTEST_SKIP() << "systemd-analyze ausente";
  const TFerramentasAgendamento ferramentas(true);
  const QString pastaUnidades = ferramentas.caminho(QStringLiteral("unidades"));
  // systemd expands both "%" and "$" in ExecStart, so the folder name carries each.
  const QString programa = programaQueAnota(ferramentas.caminho(QStringLiteral("FTP 100% $x")));
  TAgendadorSystemd(pastaUnidades).agendar(QTime(1, 0), programa);
  QProcess verificar;
  verificar.start(
      analise,
      {QStringLiteral("verify"),
       QDir(pastaUnidades).filePath(QStringLiteral("ftptamaskel-envio-automatico.service"))});
  ASSERT_TRUE(verificar.waitForFinished());
  // An exit code of 0 means systemd's own checker accepted the service file as the scheduler wrote
  // it.
  EXPECT_EQ(verificar.exitCode(), 0) << verificar.readAllStandardError().toStdString();
}

// Paths holding a single quote, a double quote or a newline must be refused with EUserException
// before any unit file is written or systemctl is called.
TEST(AgendadorSystemd, CaminhoQueOSystemdRecusaNaoEscreveNada) {
  const TFerramentasAgendamento ferramentas(true);
  const QString pastaUnidades = ferramentas.caminho(QStringLiteral("unidades"));
  for (const QString& programa :
       {QStringLiteral("/opt/it's/FTPTamaskel"), QStringLiteral("/opt/a\"b/FTPTamaskel"),
        QStringLiteral("/opt/a\nb/FTPTamaskel")}) {
    EXPECT_THROW(TAgendadorSystemd(pastaUnidades).agendar(QTime(1, 0), programa), EUserException);
    // This is checked after each path, so no refused call leaves a partial unit behind.
    EXPECT_TRUE(QDir(pastaUnidades).isEmpty());
  }
  EXPECT_TRUE(ferramentas.chamadas(QStringLiteral("systemctl")).isEmpty());
}

// The Windows user the scheduler sees while the object lives; empty: none, as no version of
// Windows has it.
class TUsuarioWindows {
 public:
  // Keeps the value USERNAME had, then puts nome in its place for as long as the object lives.
  explicit TUsuarioWindows(const QByteArray& nome) : FAntigo(qgetenv("USERNAME")) {
    qputenv("USERNAME", nome);
  }
  // Puts the kept value back when the object goes, so later code sees the USERNAME from before.
  ~TUsuarioWindows() { qputenv("USERNAME", FAntigo); }
  // Copying is deleted so that only one object restores the value.
  TUsuarioWindows(const TUsuarioWindows&) = delete;
  TUsuarioWindows& operator=(const TUsuarioWindows&) = delete;

 private:
  QByteArray FAntigo;
};

// The single name shared by every user of the machine, used when no user name is known.
const QString TarefaAntiga = QStringLiteral("FTPTamaskel envio automatico");

// The per-user task name: "maria" gives "FTPTamaskel envio automatico (maria)".
QString tarefaDe(const QString& usuario) {
  return QStringLiteral("FTPTamaskel envio automatico (%1)").arg(usuario);
}

// The program path carries &, < and >, which the task XML must escape.
TEST(AgendadorWindows, TarefaDoXmlComOProgramaEscapado) {
  const TFerramentasAgendamento ferramentas(false);
  const TUsuarioWindows usuario("maria");
  TAgendadorWindows agendador;
  agendador.agendar(QTime(7, 45), QStringLiteral("C:\\Program Files\\A & B <x>\\FTPTamaskel.exe"));
  const QStringList criar = ferramentas.chamadas(QStringLiteral("schtasks")).value(0);
  ASSERT_EQ(criar.size(), 6);
  EXPECT_EQ(criar.mid(0, 2), (QStringList{QStringLiteral("/Create"), QStringLiteral("/XML")}));
  EXPECT_EQ(criar.mid(3), (QStringList{QStringLiteral("/TN"), tarefaDe(QStringLiteral("maria")),
                                       QStringLiteral("/F")}));
  // The XML file handed to schtasks must be gone once the task exists.
  EXPECT_FALSE(QFile::exists(criar[2])) << "o XML temporário ficou";

  const QByteArray xml = ferramentas.xmlTarefa(tarefaDe(QStringLiteral("maria")));
  ASSERT_TRUE(xml.startsWith("\xff\xfe"));
  QStringDecoder utf16(QStringDecoder::Utf16LE);
  const QString texto = utf16(xml.mid(2));
  EXPECT_TRUE(texto.contains(
      QStringLiteral("<Command>C:\\Program Files\\A &amp; B &lt;x&gt;\\FTPTamaskel.exe</Command>")))
      << texto.toStdString();
  EXPECT_TRUE(texto.contains(QStringLiteral("<Arguments>enviar-automatico</Arguments>")));
  // Only the time, 07:45, comes from the call; the date part is the same in every task.
  EXPECT_TRUE(texto.contains(QStringLiteral("<StartBoundary>2000-01-01T07:45:00</StartBoundary>")));

  agendador.remover();
  EXPECT_TRUE(ferramentas.xmlTarefa(tarefaDe(QStringLiteral("maria"))).isEmpty());
  // Deleted by the user meanwhile: switching off still ends well.
  EXPECT_NO_THROW(agendador.remover());
  // Removal is expected to have asked for the task with /Query, which is how a task deleted by
  // hand is met without an error.
  EXPECT_TRUE(ferramentas.chamadas(QStringLiteral("schtasks"))
                  .contains(QStringList{QStringLiteral("/Query"), QStringLiteral("/TN"),
                                        tarefaDe(QStringLiteral("maria"))}));
}

// The Task Scheduler's names are the machine's: two users of one computer each keep their own
// task, and the one an earlier version made under the shared name goes at the next save.
TEST(AgendadorWindows, CadaUsuarioComSuaTarefaEAAntigaSai) {
  const TFerramentasAgendamento ferramentas(false);
  const QString programa = QStringLiteral("C:\\FTPTamaskel\\FTPTamaskel.exe");
  TAgendadorWindows agendador;
  {
    // An empty USERNAME makes agendar use the old shared name, which creates the task the later
    // saves must clear.
    const TUsuarioWindows antes("");
    agendador.agendar(QTime(1, 0), programa);
  }
  ASSERT_FALSE(ferramentas.xmlTarefa(TarefaAntiga).isEmpty());
  // Each user saves in turn; once both saves are done, the shared task must be gone.
  for (const char* usuario : {"maria", "joao"}) {
    const TUsuarioWindows agora(usuario);
    agendador.agendar(QTime(2, 0), programa);
  }
  EXPECT_TRUE(ferramentas.xmlTarefa(TarefaAntiga).isEmpty());
  {
    // Removal run as joao touches only joao's task, and maria's stays.
    const TUsuarioWindows joao("joao");
    agendador.remover();
  }
  EXPECT_TRUE(ferramentas.xmlTarefa(tarefaDe(QStringLiteral("joao"))).isEmpty());
  EXPECT_FALSE(ferramentas.xmlTarefa(tarefaDe(QStringLiteral("maria"))).isEmpty());
}

TEST(Agendador, SystemdQuandoOGerenteDoUsuarioResponde) {
  for (const bool responde : {true, false}) {
    const TFerramentasAgendamento ferramentas(responde);
    const std::unique_ptr<IAgendador> agendador = CriarAgendador();
    EXPECT_EQ(dynamic_cast<TAgendadorSystemd*>(agendador.get()) != nullptr, responde);
    EXPECT_EQ(dynamic_cast<TAgendadorCrontab*>(agendador.get()) != nullptr, !responde);
  }
}

TEST(Agendador, FerramentaQueFalhaDizOQueRespondeu) {
  const TFerramentasAgendamento ferramentas(false);
  try {
    ExigirFerramenta(QStringLiteral("crontab"), {QStringLiteral("-x")});
    ADD_FAILURE() << "aceitou";
  } catch (const EUserException& e) {
    EXPECT_TRUE(e.mensagem().contains(QStringLiteral("crontab -x falhou (código 2)")))
        << e.mensagem().toStdString();
  }
  // A tool that is not on the PATH also throws EUserException instead of returning.
  EXPECT_THROW(ExecutarFerramenta(QStringLiteral("ferramenta-que-nao-existe"), {}), EUserException);
}

}  // namespace
