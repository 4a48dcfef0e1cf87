/*
 * Tests backup file validation and the archive readers. ValidarArquivo judges a file first by its
 * name and extension. For zip or 7z archives it also looks for a database file among the entries,
 * and it throws a TZEVException naming the file when the archive cannot be read. Test archives are
 * written with libarchive from short entry lists, and abrir picks TZEVDescompactadorZip or
 * TZEVDescompactador7za by format. The reader tests check that the listing is kept after the first
 * call, that a zip is listed from its central directory alone, and that extraction overwrites,
 * reports progress and never writes outside the destination.
 */
#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <optional>

#include "support/excecoes.h"
#include "transfer/descompactador.h"
#include "transfer/validacao_arquivo.h"

namespace {

enum class TFormato { Zip, SeteZip };

// A format, plus the extension used to name the test archives in it.
struct TFormatoTeste {
  TFormato formato;
  const char* extensao;
};

// Upper-case extensions: names are compared in lower case.
const TFormatoTeste Formatos[] = {{TFormato::Zip, ".ZIP"}, {TFormato::SeteZip, ".7Z"}};

// Content derived from the entry name, so each extracted file can be matched to its entry.
QByteArray conteudoDe(const QString& nomeEntrada) {
  return "conteúdo de " + nomeEntrada.toUtf8();
}

QByteArray bytesAleatorios(qsizetype tamanho) {
  QByteArray bytes(tamanho, '\0');
  // The fixed seed 7 makes the noise the same on every run, so a failure can be reproduced.
  QRandomGenerator gerador(7);
  for (char& c : bytes) c = static_cast<char>(gerador.bounded(256));
  return bytes;
}

// Writes an archive with libarchive; a name ending in "/" is a folder, a name "a -> b" a symbolic
// link a pointing at b, any other a file holding conteudoDe(name).
void gravarArquivo(const QString& caminho, TFormato formato, const QStringList& entradas) {
  archive* a = archive_write_new();
  ASSERT_EQ(
      formato == TFormato::Zip ? archive_write_set_format_zip(a) : archive_write_set_format_7zip(a),
      ARCHIVE_OK);
  // Zip names in UTF-8, flagged so, on every system: Windows would write its ANSI code page.
  if (formato == TFormato::Zip) {
    ASSERT_EQ(archive_write_set_format_option(a, "zip", "hdrcharset", "UTF-8"), ARCHIVE_OK);
  }
  ASSERT_EQ(archive_write_open_filename(a, QFile::encodeName(caminho).constData()), ARCHIVE_OK);
  for (const QString& nome : entradas) {
    archive_entry* entrada = archive_entry_new();
    // A name without " -> " splits into one item, so first() is the entry name in every case, and
    // only a size of 2 marks a link.
    const QStringList link = nome.split(QStringLiteral(" -> "));
    archive_entry_set_pathname_utf8(entrada, link.first().toUtf8().constData());
    if (nome.endsWith(u'/')) {
      archive_entry_set_filetype(entrada, AE_IFDIR);
    } else if (link.size() == 2) {
      archive_entry_set_filetype(entrada, AE_IFLNK);
      archive_entry_set_symlink_utf8(entrada, link.last().toUtf8().constData());
    } else {
      archive_entry_set_filetype(entrada, AE_IFREG);
      // For a regular file, the size must be in the header before the data is written, and it must
      // match the bytes written afterwards.
      archive_entry_set_size(entrada, conteudoDe(nome).size());
    }
    archive_entry_set_perm(entrada, 0755);
    EXPECT_EQ(archive_write_header(a, entrada), ARCHIVE_OK) << archive_error_string(a);
    // Only regular files carry data; folders and links have none.
    if (archive_entry_filetype(entrada) == AE_IFREG)
      archive_write_data(a, conteudoDe(nome).constData(), conteudoDe(nome).size());
    archive_entry_free(entrada);
  }
  // Closing finishes the archive on disk, and freeing then releases the handle.
  EXPECT_EQ(archive_write_close(a), ARCHIVE_OK);
  archive_write_free(a);
}

std::shared_ptr<IZEVDescompactador> abrir(TFormato formato, const QString& caminho) {
  if (formato == TFormato::Zip) return std::make_shared<TZEVDescompactadorZip>(caminho);
  return std::make_shared<TZEVDescompactador7za>(caminho);
}

QByteArray lerArquivo(const QString& caminho) {
  QFile arquivo(caminho);
  return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void gravarBytes(const QString& caminho, const QByteArray& bytes) {
  QFile arquivo(caminho);
  ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
  arquivo.write(bytes);
}

// Keeps only the last pair reported, so a test can check that the final count reached the total.
class ProgressoGravado : public IZEVProgressBar {
 public:
  void progresso(int entradasFeitas, int totalEntradas) override {
    ultimo = {entradasFeitas, totalEntradas};
  }
  std::pair<int, int> ultimo{0, 0};
};

class ArquivoBackup : public ::testing::Test {
 protected:
  QString caminho(const QString& nome) const { return pasta.filePath(nome); }

  // Where files of that name lie under the test's folder, symbolic links not followed.
  std::string achados(const QString& nome) const {
    // The matches are joined with '|', so a file found in two places shows both and a file found
    // nowhere gives an empty string.
    QStringList lugares;
    QDirIterator it(pasta.path(), {nome}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) lugares << QDir(pasta.path()).relativeFilePath(it.next());
    return lugares.join(u'|').toStdString();
  }

  QTemporaryDir pasta;
};

// Every file holds bytes of no archive format: opening one would raise.
TEST_F(ArquivoBackup, NomeEExtensaoDecidemSemAbrirOArquivo) {
  struct Caso {
    const char* nome;
    const char* filtro;
    quint8 esperado;
  };
  // The rows pin which names pass without a filter. A file inside a subfolder, as in
  // "bkp/base.fbk", is refused. A filter extension matches in any case, and with the ".zip" filter
  // a zip name is accepted without the file being opened.
  const Caso casos[] = {
      {"backup.fbk", "", NomeInvalido},        {"bkp_2024.fbk", "", ArquivoValido},
      {"base_qmrt.rar", "", ArquivoValido},    {"Tamaskel.FDB", "", ArquivoValido},
      {"zev_base", "", ArquivoValido},         {"relatorio.zip", "", NomeInvalido},
      {"bkp/base.fbk", "", NomeInvalido},      {"kol_base.bak", ".bak", ArquivoValido},
      {"KOL_BASE.BAK", ".bak", ArquivoValido}, {"kol_base.zip", ".zip", ArquivoValido},
  };
  // The folder for the one row whose name holds a path.
  ASSERT_TRUE(QDir(pasta.path()).mkdir(QStringLiteral("bkp")));
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nome);
    gravarBytes(caminho(caso.nome), "isto não é um arquivo compactado");
    EXPECT_EQ(ValidarArquivo(caminho(caso.nome), caso.filtro), caso.esperado);
  }
}

TEST_F(ArquivoBackup, ArquivoCompactadoValeQuandoTemBancoDeDados) {
  struct Caso {
    const char* nomeSemExtensao;
    QStringList entradas;
    const char* filtro;
    quint8 esperado;
  };
  // A database entry is a file ending in .fdb or .fbk, in any case and in any folder. With the
  // ".bak" filter, a .bak file counts as well. A folder never counts, whatever its name.
  const Caso casos[] = {
      {"QMRT_2024", {"QMRT.fdb"}, "", ArquivoValido},
      {"QMRT_2024", {"leiame.txt"}, "", SemBancoDeDados},
      {"tav_copia", {"dados/", "dados/BASE.FBK"}, "", ArquivoValido},
      {"relatorio_kolweb", {"leiame.txt", "base.fbk"}, "", ArquivoValido},
      {"gru_copia", {"dados/"}, "", SemBancoDeDados},
      // A folder named like a database is no database.
      {"qmrt_pasta", {"base.fdb/"}, "", SemBancoDeDados},
      {"qmrt_pasta", {"backup.bak/"}, ".bak", SemBancoDeDados},
      {"gru_copia", {"dados/", "x.BAK"}, ".bak", ArquivoValido},
      {"gru_copia", {"dados/", "leiame.txt"}, ".bak", SemBancoDeDados},
  };
  // Each row is written in both formats under the same name, replacing the previous file.
  for (const TFormatoTeste& formato : Formatos) {
    for (const Caso& caso : casos) {
      const QString nome = QString::fromUtf8(caso.nomeSemExtensao) + formato.extensao;
      SCOPED_TRACE(nome.toStdString() + " " + caso.entradas.join(u',').toStdString());
      gravarArquivo(caminho(nome), formato.formato, caso.entradas);
      EXPECT_EQ(ValidarArquivo(caminho(nome), caso.filtro), caso.esperado);
    }
  }
}

TEST_F(ArquivoBackup, ArquivoDanificadoLevantaExcecaoComONome) {
  gravarArquivo(caminho("inteiro.zip"), TFormato::Zip, {"base.fdb", "leiame.txt"});
  gravarArquivo(caminho("inteiro.7z"), TFormato::SeteZip, {"base.fdb", "leiame.txt"});
  const QByteArray zip = lerArquivo(caminho("inteiro.zip"));
  const QByteArray seteZip = lerArquivo(caminho("inteiro.7z"));
  // A 7z found by fuzzing.
  const QByteArray cabecalhoEnorme = QByteArray::fromBase64(
      "N3q8ryccAATpkre0jAAAAAAAAAAhAAAAAAAAagC4ZQQBAAxiYXNlCmxlaWEtbWUKAAAAgTMHKA/PBHGMB8hDf0Gx"
      "+v3dg6hQTb/WP3bwdbpkYWRvczd6vK8nHLcgILoSMUn7eoMwFYw+CxnQ5EEdjQxtGFiqtoywpTQwlxLgYDq6oQBX"
      "MAi0rhphgVIMbuzl0yddYprjSeKN068hkm31BjfjJe0oOUjg1gAAABcGEQEJewAHCwEAASMDAf/6owYQAAAMgKIK"
      "Ab0VmDsAAA==");
  // motivo defaults to "", which every message contains, so only the truncated 7z row checks a
  // reason.
  const struct {
    const char* nome;
    std::optional<QByteArray> bytes;  // none: the file does not exist
    const char* motivo = "";
  } casos[] = {
      {"qmrt_cortado.zip", zip.left(zip.size() / 2)},
      {"qmrt_cortado.7z", seteZip.left(seteZip.size() / 2),
       "o arquivo está incompleto ou danificado"},
      {"qmrt_ruido.zip", bytesAleatorios(50000)},
      {"qmrt_ruido.7z", bytesAleatorios(50000)},
      {"qmrt_7z_com_nome_de.zip", seteZip},
      {"qmrt_ausente.zip", std::nullopt},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nome);
    // The absent row writes nothing, so validation meets a missing file and must throw as well.
    if (caso.bytes) gravarBytes(caminho(caso.nome), *caso.bytes);
    try {
      // Every name ends in .zip or .7z, so validation reaches an archive reader.
      // "qmrt_7z_com_nome_de.zip" holds a 7z archive under a zip name.
      ValidarArquivo(caminho(caso.nome), QString());
      ADD_FAILURE() << "sem exceção";
    } catch (const TZEVException& e) {
      // The message must name the file whose validation failed.
      EXPECT_TRUE(e.mensagem().contains(caso.nome)) << e.what();
      EXPECT_TRUE(e.mensagem().contains(QString::fromUtf8(caso.motivo))) << e.what();
    }
  }
}

TEST_F(ArquivoBackup, ListagemFeitaUmaVezComPastasSoNoZip) {
  // The zip reader gives the full stored paths. The 7z reader gives "base.fdb" without its folder,
  // while the folder entry keeps its trailing slash.
  const struct {
    TFormato formato;
    std::string esperado;
  } casos[] = {
      {TFormato::Zip, "dados/base.fdb|leiame.txt|dados/"},
      {TFormato::SeteZip, "base.fdb|leiame.txt|dados/"},
  };
  for (const auto& caso : casos) {
    const QString arquivo = caminho("listagem");
    gravarArquivo(arquivo, caso.formato, {"dados/base.fdb", "leiame.txt", "dados/"});
    const auto leitor = abrir(caso.formato, arquivo);
    // listarEntradas returns a reference, which is held across the deletion below.
    const QStringList& primeira = leitor->listarEntradas();
    EXPECT_EQ(primeira.join(u'|').toStdString(), caso.esperado);
    // The file is deleted before the second call, which shows the listing was kept: the same
    // object comes back and it still holds the entries.
    ASSERT_TRUE(QFile::remove(arquivo));
    EXPECT_EQ(&leitor->listarEntradas(), &primeira);
    EXPECT_EQ(leitor->listarEntradas().join(u'|').toStdString(), caso.esperado);
  }
}

// Listing a zip reads its central directory alone, so a damaged local header does not stop it;
// names written in UTF-8 come back as written.
TEST_F(ArquivoBackup, ZipListadoSoPeloDiretorioCentral) {
  // The name "relatório" checks that the UTF-8 names set by gravarArquivo come back unchanged.
  const QString arquivo = caminho("qmrt_cabecalho_local.zip");
  gravarArquivo(arquivo, TFormato::Zip, {"relatório/", "relatório/BASE.FDB"});
  QByteArray bytes = lerArquivo(arquivo);
  ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
  // Zeroing the first four bytes erases the signature of the first local header.
  gravarBytes(arquivo, bytes.replace(0, 4, QByteArray(4, '\0')));
  EXPECT_EQ(TZEVDescompactadorZip(arquivo).listarEntradas().join(u'|'),
            QStringLiteral("relatório/|relatório/BASE.FDB"));
  EXPECT_EQ(ValidarArquivo(arquivo, QString()), ArquivoValido);
}

TEST_F(ArquivoBackup, ExtracaoRecriaAsEntradasSobrescrevendo) {
  const QStringList entradas{"dados/", "dados/base.fdb", "leiame.txt"};
  for (const TFormatoTeste& formato : Formatos) {
    for (const bool manterPastas : {true, false}) {
      SCOPED_TRACE(std::string(formato.extensao) + (manterPastas ? " com pastas" : " sem pastas"));
      QTemporaryDir destino;
      // A stale leiame.txt that extraction must replace.
      gravarBytes(destino.filePath("leiame.txt"), "versão antiga");
      gravarArquivo(caminho("origem"), formato.formato, entradas);
      const auto leitor = abrir(formato.formato, caminho("origem"));
      const auto barra = std::make_shared<ProgressoGravado>();
      leitor->SetProgressBar(barra);

      // Without folders, entries land flat in the destination, and the "dados/" entry creates
      // nothing.
      EXPECT_TRUE(leitor->extrairPara(destino.path(), manterPastas));
      const QString base = manterPastas ? "dados/base.fdb" : "base.fdb";
      EXPECT_EQ(lerArquivo(destino.filePath(base)), conteudoDe("dados/base.fdb"));
      EXPECT_EQ(lerArquivo(destino.filePath("leiame.txt")), conteudoDe("leiame.txt"));
      EXPECT_EQ(QDir(destino.path()).exists("dados"), manterPastas);
      // There are three entries, the folder entry included, so the last progress call reports 3 of
      // 3.
      EXPECT_EQ(barra->ultimo, std::make_pair(3, 3));
    }
  }
}

// Names leading out of the folder (by "..", an absolute path or a symbolic link) are refused when
// folders are kept, and reduced to their last part when they are not.
#ifdef _WIN32
// Windows makes no symbolic link for a user without that privilege: "atalho" is a folder of the
// destination, and the entry below it lands inside.
const std::string ViaAtalhoComPastas = "destino/interna/atalho/via_atalho.txt";
#else
// On other systems, with folders kept, the entry below the link is found nowhere, not even in
// "fora", which achados also searches.
const std::string ViaAtalhoComPastas;
#endif

TEST_F(ArquivoBackup, ExtracaoNuncaSaiDaPasta) {
  // "fora" lies beside the destination inside the test folder, so any file that escapes would show
  // up in achados.
  const QString fora = caminho("fora");
  const QStringList entradas{"../escapou.txt", fora + "/absoluto.txt", "atalho -> " + fora,
                             "atalho/via_atalho.txt", "dentro.txt"};
  for (const TFormatoTeste& formato : Formatos) {
    for (const bool manterPastas : {true, false}) {
      SCOPED_TRACE(std::string(formato.extensao) + (manterPastas ? " com pastas" : " sem pastas"));
      // Both folders are cleared on each pass, so a file left by an earlier pass cannot be
      // mistaken for this one's.
      QDir(fora).removeRecursively();
      QDir(caminho("destino")).removeRecursively();
      ASSERT_TRUE(QDir().mkpath(fora));
      gravarArquivo(caminho("origem"), formato.formato, entradas);

      // extrairPara reports false when it refused an entry, which happens only when folders are
      // kept. Reducing each name to its last part leaves nothing to refuse.
      EXPECT_EQ(abrir(formato.formato, caminho("origem"))
                    ->extrairPara(caminho("destino/interna"), manterPastas),
                !manterPastas);
      // The plain entry is extracted in every case, even when other entries are refused.
      EXPECT_EQ(achados("dentro.txt"), "destino/interna/dentro.txt");
      for (const std::string nome : {"escapou.txt", "absoluto.txt"})
        EXPECT_EQ(achados(QString::fromStdString(nome)),
                  manterPastas ? "" : "destino/interna/" + nome);
      EXPECT_EQ(achados("via_atalho.txt"),
                manterPastas ? ViaAtalhoComPastas : "destino/interna/via_atalho.txt");
    }
  }
}

}  // namespace
