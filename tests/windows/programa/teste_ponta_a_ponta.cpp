// One clerk's round through the installed program's DLLs (Qt, OpenSSL, libcurl, libzip,
// libarchive): instalacao.sh copies this program beside the installed FTPTamaskel.exe and runs it
// there under Wine, against the suite's pyftpdlib server with explicit TLS on loopback.
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "comum/arquivos_teste.h"
#include "comum/ftp_teste.h"
#include "transfer/armazenamento_ftp.h"
#include "transfer/validacao_arquivo.h"

namespace {

// A zip holding a Firebird backup, as the clerk's backup program leaves it.
void gravarBackup(const QString& caminho, const QByteArray& banco) {
  // The libarchive writer must have its format chosen before the output file is opened, and one
  // entry's header must go out before its data. The ASSERTs return from this void helper at once
  // on failure.
  archive* zip = archive_write_new();
  ASSERT_EQ(archive_write_set_format_zip(zip), ARCHIVE_OK);
  ASSERT_EQ(archive_write_open_filename(zip, QFile::encodeName(caminho).constData()), ARCHIVE_OK);
  archive_entry* entrada = archive_entry_new();
  archive_entry_set_pathname(entrada, "QMRT2024.FBK");
  archive_entry_set_filetype(entrada, AE_IFREG);
  archive_entry_set_perm(entrada, 0644);
  // The entry's size is declared in the header before any data, so the single archive_write_data
  // call below is expected to report all banco.size() bytes written.
  archive_entry_set_size(entrada, banco.size());
  EXPECT_EQ(archive_write_header(zip, entrada), ARCHIVE_OK) << archive_error_string(zip);
  EXPECT_EQ(archive_write_data(zip, banco.constData(), static_cast<size_t>(banco.size())),
            banco.size());
  archive_entry_free(entrada);
  // archive_write_close finishes the zip on disk, and archive_write_free releases the writer. The
  // entry was freed above, once its header was written.
  EXPECT_EQ(archive_write_close(zip), ARCHIVE_OK);
  archive_write_free(zip);
}

}  // namespace

TEST(PontaAPonta, BackupConferidoSobeEVoltaIgualPorTLS) {
  ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() +
                                QStringLiteral("/FTPTamaskel.exe")))
      << "rode ao lado do programa instalado";
  const TServidoresFTPTeste servidores;
  const QString pastaCliente = QStringLiteral("/windows/SAO_JOAO_DALIANCA-GO/PM/QMRT");
  // The client's tree is removed first, so files left by an earlier run cannot make the byte
  // comparisons below pass.
  QDir(servidores.home + QStringLiteral("/windows")).removeRecursively();

  QTemporaryDir local;
  ASSERT_TRUE(local.isValid());
  const QString backup = local.filePath(QStringLiteral("qmrt_backup_2024.zip"));
  // 3 * 1024 * 1024 + 17 = 3145745 bytes, a size that is not a round multiple of a power of two.
  gravarBackup(backup, DadosAleatorios(3 * 1024 * 1024 + 17, 11));
  // The zip must pass the same check the program applies before sending, with an empty second
  // argument.
  ASSERT_EQ(ValidarArquivo(backup, QString()), ArquivoValido);

  TConfiguracaoSessaoFTP sessao;
  sessao.host = QStringLiteral("localhost");
  sessao.porta = servidores.portaExplicito;
  sessao.usuario = servidores.usuario;
  sessao.senha = servidores.senhaUsuario;
  sessao.tls = TModoTLS::Explicito;
  sessao.certificadoCA = servidores.certificadoCA;
  TArmazenamentoFTP ftp;
  ftp.conectar(sessao, QStringLiteral("localhost"));
  // With explicit TLS and the suite's CA, the connection must report itself encrypted before any
  // file moves.
  EXPECT_TRUE(ftp.criptografado());
  ftp.abrirPasta(pastaCliente);
  ftp.enviar(backup, QStringLiteral("qmrt_backup_2024.zip"));

  const QByteArray enviado = LerArquivo(backup);
  // The upload is compared by reading the server's own folder directly. The download is then
  // compared too, so both directions are covered.
  EXPECT_EQ(LerArquivo(servidores.home + pastaCliente + QStringLiteral("/qmrt_backup_2024.zip")),
            enviado);
  const QString baixado = local.filePath(QStringLiteral("baixado.zip"));
  ftp.baixar(QStringLiteral("qmrt_backup_2024.zip"), baixado);
  EXPECT_EQ(LerArquivo(baixado), enviado);
  ftp.desconectar();
}
