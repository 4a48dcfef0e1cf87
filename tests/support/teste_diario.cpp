// The diagnostic log: its lines, its rotation, writers on several threads, and a log that cannot
// be written.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "comum/diario_teste.h"
#include "support/excecoes.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// A missing file reads as empty, the same as an empty file.
QByteArray ler(const QString& caminho) {
  QFile arquivo(caminho);
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// CR, LF and tab in the text each become one space, so "ok\r\n2026" becomes "ok  2026". The line
// that imitates a log entry therefore stays inside the real one.
TEST(Diario, LinhaTemHoraProcessoEOrigemENenhumaQuebraNoTexto) {
  const TDiarioTeste diario;
  TDiario::escrever("FTP",
                    QStringLiteral("< 250 ok\r\n2026-01-01 00:00:00.000 [1] FTP > PASS x\tfim"));
  const QStringList linhas = diario.linhas();
  ASSERT_EQ(linhas.size(), 1);
  // The bracketed number must be this process's pid, and the timestamp must carry milliseconds.
  const QRegularExpression forma(
      QStringLiteral(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[%1\] FTP < 250 ok  2026-01-01 )"
                     R"(00:00:00\.000 \[1\] FTP > PASS x fim$)")
          .arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(forma.match(linhas[0]).hasMatch()) << linhas[0].toStdString();
}

// Writing 100 lines against a 2000-byte limit forces rotation into one earlier file.
TEST(Diario, PassadoOLimiteGuardaUmArquivoAnteriorENadaSePerdeEntreOsDois) {
  constexpr qint64 Limite = 2000;
  const TDiarioTeste diario(Limite);
  for (int i = 0; i < 100; ++i) TDiario::escrever("HTTP", QStringLiteral("linha %1").arg(i));

  const QByteArray atual = ler(diario.arquivo());
  const QByteArray anterior = ler(TDiario::anterior(diario.arquivo()));
  EXPECT_LE(atual.size(), Limite);
  EXPECT_LE(anterior.size(), Limite);
  // More than half the limit shows the earlier file was filled before rotation rather than cut
  // short.
  EXPECT_GT(anterior.size(), Limite / 2);
  const QList<QByteArray> linhas = (anterior + atual).trimmed().split('\n');
  // With n lines across both files, line i must end in "linha" 100 - n + i. For n = 60 the first
  // line is "linha 40" and the last is "linha 99".
  ASSERT_GT(linhas.size(), 20);
  // The two files hold the newest lines, in order and without a gap.
  for (qsizetype i = 0; i < linhas.size(); ++i)
    EXPECT_TRUE(linhas[i].endsWith(" linha " + QByteArray::number(100 - linhas.size() + i)))
        << linhas[i].toStdString();
}

// Four threads write 300 lines each. All 1200 lines must come out distinct, and each must match
// the shape whole, so no line was cut or mixed with another.
TEST(Diario, EscritoresEmVariasThreadsDeixamCadaLinhaInteira) {
  const TDiarioTeste diario;
  constexpr int Threads = 4;
  constexpr int Linhas = 300;
  std::vector<std::thread> escritores;
  escritores.reserve(Threads);
  for (int t = 0; t < Threads; ++t)
    escritores.emplace_back([t] {
      for (int i = 0; i < Linhas; ++i)
        TDiario::escrever("FTP", QStringLiteral("t%1 l%2 fim").arg(t).arg(i));
    });
  for (std::thread& escritor : escritores) escritor.join();

  const QRegularExpression forma(QStringLiteral(R"( FTP (t\d l\d+) fim$)"));
  QSet<QString> vistas;
  for (const QString& linha : diario.linhas()) {
    const QRegularExpressionMatch achado = forma.match(linha);
    ASSERT_TRUE(achado.hasMatch()) << linha.toStdString();
    vistas.insert(achado.captured(1));
  }
  // The set counts each thread-and-line pair once, so a lost line shows as fewer than 1200.
  EXPECT_EQ(vistas.size(), Threads * Linhas);
}

// With no path, or a path under a folder that does not exist, writing drops the line without
// throwing and the content stays empty.
TEST(Diario, SemArquivoOuSemPastaNadaFalha) {
  const QTemporaryDir pasta;
  for (const QString& arquivo : {QString(), pasta.filePath(QStringLiteral("nao/existe/x.log"))}) {
    TDiario::abrir(arquivo);
    EXPECT_NO_THROW(TDiario::escrever("HTTP", QStringLiteral("perdida")));
    EXPECT_TRUE(TDiario::conteudo().isEmpty());
  }
  TDiario::abrir(QString());
  // With no log open there is nothing to copy, so copiar throws.
  EXPECT_THROW(TDiario::copiar(pasta.path()), EUserException);
}

TEST(Diario, CopiaTemOMesmoNomeEConteudo) {
  const TDiarioTeste diario;
  TDiario::escrever("FTP", QStringLiteral("> LIST"));
  const QTemporaryDir pasta;
  // The copy keeps the log's file name inside the target folder.
  const QString copia = TDiario::copiar(pasta.path());
  EXPECT_EQ(copia, pasta.filePath(QStringLiteral("FTPTamaskel.log")));
  TDiario::escrever("FTP", QStringLiteral("< 226 depois da cópia"));
  EXPECT_FALSE(ler(copia).isEmpty());
  // The copy is a snapshot: a line written after it reaches the log but not the copy.
  EXPECT_TRUE(TDiario::conteudo().startsWith(ler(copia)));
  EXPECT_FALSE(ler(copia).contains("depois"));
}

#ifdef Q_OS_UNIX
// Returns 0 when stat fails, and 0 never equals the expected mode.
mode_t modo(const QString& caminho) {
  struct stat estado {};
  return stat(QFile::encodeName(caminho).constData(), &estado) == 0 ? estado.st_mode & 07777 : 0;
}

// The lines name servers, users and folders: a new log, a rotated one and one left readable by
// all by an earlier version are the user's alone, whatever the umask.
TEST(Diario, ArquivoSoDoDono) {
  // Under umask 022 a plain create would give 0644, so getting 0600 shows the log sets its mode
  // itself.
  const mode_t anterior = umask(022);
  {
    // A 200-byte limit lets five more lines force a rotation.
    const TDiarioTeste diario(200);
    TDiario::escrever("FTP", QStringLiteral("primeira"));
    EXPECT_EQ(modo(diario.arquivo()), 0600U);
    for (int i = 0; i < 5; ++i) TDiario::escrever("FTP", QStringLiteral("linha %1").arg(i));
    EXPECT_EQ(modo(TDiario::anterior(diario.arquivo())), 0600U);
    EXPECT_EQ(modo(diario.arquivo()), 0600U);

    // Widens the file the way an earlier version left it; reopening the log must narrow it back to
    // 0600.
    EXPECT_EQ(chmod(QFile::encodeName(diario.arquivo()).constData(), 0644), 0);
    TDiario::abrir(diario.arquivo());
    EXPECT_EQ(modo(diario.arquivo()), 0600U);
  }
  // The umask is restored after the block, so the log object is already gone.
  umask(anterior);
}
#endif

}  // namespace
