// Files that hold secrets: the user's alone from their creation, and whole or not there at all.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "comum/arquivos_teste.h"
#include "support/arquivo_dono.h"
#include "support/plataforma/arquivos.h"
#include "support/plataforma/erros.h"

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// Seen through the descriptor before anything is written: no umask widens it, and none takes the
// owner's own rights.
TEST(ArquivoDono, CriadoSoDoDonoAntesDoPrimeiroByte) {
  const QTemporaryDir pasta;
  for (const mode_t mascara : {00, 022, 0277}) {
    const QString caminho = pasta.filePath(QString::number(mascara, 8));
    const mode_t anterior = umask(mascara);
    const int descritor = plataforma::criarSoDoDono(caminho.toStdString());
    umask(anterior);
    struct stat estado {};
    EXPECT_EQ(fstat(descritor, &estado), 0);
    close(descritor);
    EXPECT_EQ(estado.st_mode & 07777, 0600U) << caminho.toStdString();
    EXPECT_EQ(estado.st_size, 0);
  }
}

// A name already taken, a link above all, is never opened: what it points to stays as it was.
TEST(ArquivoDono, CriarNaoUsaNomeExistenteNemSegueLink) {
  const QTemporaryDir pasta;
  const QString alvo = pasta.filePath(QStringLiteral("alvo"));
  const QString link = pasta.filePath(QStringLiteral("link"));
  const QString ausente = pasta.filePath(QStringLiteral("ausente"));
  const QString linkAusente = pasta.filePath(QStringLiteral("link-ausente"));
  GravarArquivo(alvo, "intacto");
  ASSERT_TRUE(QFile::link(alvo, link));
  ASSERT_TRUE(QFile::link(ausente, linkAusente));
  for (const QString& caminho : {alvo, link, linkAusente})
    EXPECT_THROW(plataforma::criarSoDoDono(caminho.toStdString()), EPlataforma)
        << caminho.toStdString();
  EXPECT_EQ(LerArquivo(alvo), QByteArray("intacto"));
  EXPECT_FALSE(QFile::exists(ausente));
}

mode_t modo(const QString& caminho) {
  struct stat estado {};
  return stat(QFile::encodeName(caminho).constData(), &estado) == 0 ? estado.st_mode & 07777 : 0;
}

// An older file readable by all is replaced by one of the user's alone; a write that fails (the
// name is a folder) leaves what was there and no temporary.
TEST(ArquivoDono, GravarSubstituiInteiroOuNaoDeixaNada) {
  const QTemporaryDir pasta;
  const QString arquivo = pasta.filePath(QStringLiteral("FTPTamaskel.tmk"));
  GravarArquivo(arquivo, "[FTP]\nSENHA=antiga\n");
  ASSERT_TRUE(QFile::setPermissions(arquivo, QFile::permissions(arquivo) | QFile::ReadOther));
  EXPECT_EQ(GravarArquivoSeguro(arquivo, "[FTP]\nSENHA=nova\n", true), QString());
  EXPECT_EQ(LerArquivo(arquivo), QByteArray("[FTP]\nSENHA=nova\n"));
  EXPECT_EQ(modo(arquivo), 0600U);

  const QString ocupado = pasta.filePath(QStringLiteral("pasta"));
  ASSERT_TRUE(QDir().mkdir(ocupado));
  EXPECT_FALSE(GravarArquivoSeguro(ocupado, "x", true).isEmpty());
  EXPECT_TRUE(QFileInfo(ocupado).isDir());
  EXPECT_EQ(QDir(pasta.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            (QStringList{QStringLiteral("FTPTamaskel.tmk"), QStringLiteral("pasta")}));
}
#endif

}  // namespace
