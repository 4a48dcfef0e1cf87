/*
 * Checks TVersao, which reads a version record stamped into an executable, formats it with a
 * process-wide phase and extra number, and classifies an operating system version into a TVersaoSO
 * value and a description. The fixture resets that state and gives each test a temporary folder.
 * Its esperarSemVersao helper expects the null version from both readers. On systems other than
 * Windows, ELF files are built in memory with their field offsets kept. Single fields can then be
 * damaged, and the reader must report no version instead of failing.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QVersionNumber>
#include <cstring>
#include <functional>

#include "support/versao.h"

#ifndef _WIN32
#include <elf.h>

#include <QRegularExpression>
#include <QSysInfo>
#include <bit>
#include <cstddef>
#endif

namespace {

// The first test checks that this build macro matches the version stamped into this test program.
const QString VersaoProjeto = QStringLiteral(TMK_VERSAO_PROJETO);
// The four zero items that both readers return for a file without a valid record.
const QString VersaoNula = QStringLiteral("0.0.0.0");

// Phase and extra number are process-wide: every test starts from the defaults.
class TesteVersao : public ::testing::Test {
 protected:
  void SetUp() override {
    TVersao::SetFase(ALFA);
    TVersao::SeTdef(0);
    // An ASSERT in SetUp stops the test when the temporary folder could not be created.
    ASSERT_TRUE(FPasta.isValid());
  }

  QString caminho(const QString& nome) const { return FPasta.filePath(nome); }

  // If the file fails to open, that is recorded as a test failure, but the path is still returned,
  // so the caller goes on.
  QString gravar(const QString& nome, const QByteArray& conteudo) {
    QString caminho = this->caminho(nome);
    QFile arquivo(caminho);
    EXPECT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(conteudo);
    return caminho;
  }

  // The bytes of the running test executable, or empty if they cannot be read. They are used to
  // make a truncated copy.
  static QByteArray programa() {
    QFile arquivo(QCoreApplication::applicationFilePath());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
  }

  // Under RELEASE, GetFullVersion would normally add "/R". With no record, both readers must
  // return the bare null version with no phase suffix.
  void esperarSemVersao(const QString& arquivo) {
    TVersao::SetFase(RELEASE);
    EXPECT_EQ(TVersao::GetVersion(arquivo), VersaoNula);
    EXPECT_EQ(TVersao::GetFullVersion(arquivo), VersaoNula);
  }

 private:
  QTemporaryDir FPasta;
};

TEST_F(TesteVersao, LeAVersaoCarimbadaNoProprioPrograma) {
  EXPECT_EQ(TVersao::GetVersion(QCoreApplication::applicationFilePath()), VersaoProjeto);
  EXPECT_EQ(TVersao::GetVersaoExe(), VersaoProjeto + "/A");
  EXPECT_EQ(TVersao::GetReleaseExe(), QVersionNumber::fromString(VersaoProjeto).segmentAt(2));
}

TEST_F(TesteVersao, VersaoCompletaLevaFaseENumeroExtra) {
  // The table traces the suffix rule. The phase letter follows a slash, and a non-zero extra
  // number follows a further slash: RELEASE with 7 gives "/R/7", and RELEASE with 0 gives just
  // "/R". The largest quint32 checks that the number is printed unsigned and in full.
  const struct {
    TVersaoFase fase;
    quint32 extra;
    QString sufixo;
  } casos[] = {
      {ALFA, 0, "/A"},    {BETA, 0, "/B"},      {RELEASE_CANDIDATE, 3, "/RC/3"},
      {RELEASE, 0, "/R"}, {RELEASE, 7, "/R/7"}, {RELEASE, 4294967295u, "/R/4294967295"},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.sufixo.toStdString());
    TVersao::SetFase(caso.fase);
    TVersao::SeTdef(caso.extra);
    EXPECT_EQ(TVersao::GetFase(), caso.fase);
    EXPECT_EQ(TVersao::GetFullVersion(QCoreApplication::applicationFilePath()),
              VersaoProjeto + caso.sufixo);
  }
}

TEST_F(TesteVersao, ArquivoSemRegistroDaVersaoNula) {
  const QByteArray executavel = programa();
  ASSERT_FALSE(executavel.isEmpty());
  esperarSemVersao(gravar("texto.txt", "apenas texto\n"));
  esperarSemVersao(gravar("vazio.bin", {}));
  // Half of the real executable covers a file whose structure is cut off partway.
  esperarSemVersao(gravar("truncado.bin", executavel.left(executavel.size() / 2)));
  // A missing file also gives the null version, not an error.
  esperarSemVersao(caminho("inexistente.bin"));
}

// Builds an input for Classificar. Every field not set here keeps its default.
TVersaoSistema sistema(TPlataformaSistema plataforma, std::uint32_t major, std::uint32_t minor,
                       std::uint32_t build) {
  TVersaoSistema resultado;
  resultado.plataforma = plataforma;
  resultado.major = major;
  resultado.minor = minor;
  resultado.build = build;
  return resultado;
}

TEST(ClassificacaoSO, NomeiaOWindowsPelaPlataformaEVersao) {
  using P = TPlataformaSistema;
  const struct {
    TVersaoSistema sistema;
    TVersaoSO versao;
    QString descricao;
  } casos[] = {
      {sistema(P::WindowsNT, 10, 0, 22631), vsoWinXP, "Windows XP versão 10.0.22631"},
      {sistema(P::WindowsNT, 5, 1, 2600), vsoWinXP, "Windows XP versão 5.1.2600"},
      {sistema(P::WindowsNT, 6, 0, 6002), vsoWinVista, "Windows Vista versão 6.0.6002"},
      {sistema(P::WindowsNT, 6, 1, 7601), vsoWin7, "Windows 7 versão 6.1.7601"},
      {sistema(P::WindowsNT, 6, 2, 9200), vsoWin8, "Windows 8 versão 6.2.9200"},
      {sistema(P::WindowsNT, 6, 3, 9600), vsoWinVista, "Windows Vista versão 6.3.9600"},
      {sistema(P::Windows9x, 4, 10, 2222), vsoWin98, "Windows 98/95 Osr2 versão 4.10.2222"},
      {sistema(P::Win32s, 3, 10, 0), vsoWin95, "Windows 95 versão 3.10.0"},
      {sistema(P::WindowsCE, 5, 0, 1400), vsoWinCE, "Windows CE versão 5.0.1400"},
      {sistema(P::Outra, 6, 1, 0), vsoNenhum, "N/C versão 6.1.0"},
  };
  // SCOPED_TRACE tags each failure with the expected description. That description is a name, the
  // word "versão" and major.minor.build; an unknown platform is named "N/C".
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.descricao.toStdString());
    const TClassificacaoSO classificacao = TVersao::Classificar(caso.sistema);
    EXPECT_EQ(classificacao.versao, caso.versao);
    EXPECT_EQ(classificacao.descricao, caso.descricao);
  }
}

#ifndef _WIN32

// A minimal ELF file: header, section name table, version record, then three section headers
// (null, name table, version section). Offsets are kept so tests can damage single fields.
struct TElfSintetico {
  // The whole file image.
  QByteArray bytes;
  // Offset of the section name table, right after the ELF header.
  qsizetype nomes;
  // Offset of the version record, 24 bytes after the names, which leaves room for the 23-byte name
  // table.
  qsizetype registro;
  // Offset of the name table's section header. The null header sits just before it.
  qsizetype secaoNomes;
  // Offset of the version section's header, the last thing in the file.
  qsizetype secaoVersao;
};

template <typename T>
void gravarEm(QByteArray& bytes, qsizetype posicao, const T& valor) {
  std::memcpy(bytes.data() + posicao, &valor, sizeof valor);
}

TRegistroVersao registroVersao(std::uint16_t major, std::uint16_t minor, std::uint16_t release,
                               std::uint16_t build) {
  return {{'T', 'M', 'K', 'V', 'E', 'R', '1', '\0'},
          std::uint32_t{major} << 16 | minor,
          std::uint32_t{release} << 16 | build};
}

template <typename Ehdr, typename Shdr>
TElfSintetico montarElf(unsigned char classe, const TRegistroVersao& registro) {
  static constexpr char Nomes[] = "\0.shstrtab\0.tmk_versao";
  TElfSintetico elf;
  elf.nomes = sizeof(Ehdr);
  elf.registro = elf.nomes + 24;
  const qsizetype secoes = elf.registro + static_cast<qsizetype>(sizeof registro);
  elf.secaoNomes = secoes + sizeof(Shdr);
  elf.secaoVersao = elf.secaoNomes + sizeof(Shdr);
  elf.bytes = QByteArray(elf.secaoVersao + sizeof(Shdr), '\0');

  Ehdr cabecalho{};
  std::memcpy(cabecalho.e_ident, ELFMAG, SELFMAG);
  cabecalho.e_ident[EI_CLASS] = classe;
  // The fields are written as native structs, so the declared byte order must be the host's; one
  // damage case below flips it.
  cabecalho.e_ident[EI_DATA] =
      std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
  cabecalho.e_ident[EI_VERSION] = EV_CURRENT;
  cabecalho.e_shoff = secoes;
  cabecalho.e_shentsize = sizeof(Shdr);
  // Section header 0 stays zeroed, as ELF requires for the null entry. e_shstrndx 1 points at the
  // name table.
  cabecalho.e_shnum = 3;
  cabecalho.e_shstrndx = 1;

  Shdr nomes{};
  // sh_name values are offsets into Nomes: 1 starts ".shstrtab" and 11 starts ".tmk_versao".
  nomes.sh_name = 1;
  nomes.sh_type = SHT_STRTAB;
  nomes.sh_offset = elf.nomes;
  // sizeof Nomes is 23, which counts the final NUL after ".tmk_versao".
  nomes.sh_size = sizeof Nomes;
  Shdr versao{};
  versao.sh_name = 11;
  versao.sh_type = SHT_PROGBITS;
  versao.sh_offset = elf.registro;
  versao.sh_size = sizeof registro;

  gravarEm(elf.bytes, 0, cabecalho);
  gravarEm(elf.bytes, elf.nomes, Nomes);
  gravarEm(elf.bytes, elf.registro, registro);
  gravarEm(elf.bytes, elf.secaoNomes, nomes);
  gravarEm(elf.bytes, elf.secaoVersao, versao);
  return elf;
}

TElfSintetico montarElf64() {
  return montarElf<Elf64_Ehdr, Elf64_Shdr>(ELFCLASS64, registroVersao(1, 2, 0, 14));
}

TEST_F(TesteVersao, LeORegistroDeElfDe32E64Bits) {
  // The value 65535 in opposite halves checks that each 16-bit part is read unsigned and kept
  // apart from its neighbour.
  const auto elf32 =
      montarElf<Elf32_Ehdr, Elf32_Shdr>(ELFCLASS32, registroVersao(65535, 0, 3, 65535));
  EXPECT_EQ(TVersao::GetVersion(gravar("elf64", montarElf64().bytes)), "1.2.0.14");
  EXPECT_EQ(TVersao::GetVersion(gravar("elf32", elf32.bytes)), "65535.0.3.65535");
}

TEST_F(TesteVersao, ElfSemRegistroValidoDaVersaoNula) {
  using E = Elf64_Ehdr;
  using S = Elf64_Shdr;
  // Each lambda damages one field of a valid 64-bit file. The cases include: byte 6 of the
  // signature; e_shoff at 2^40, far past the end; an entry size one byte short; e_shstrndx 3,
  // equal to e_shnum; a name table of 22 bytes, which cuts off the NUL ending ".tmk_versao"; and a
  // NUL at byte 21, which leaves ".tmk_versa".
  const struct {
    const char* caso;
    std::function<void(TElfSintetico&)> estragar;
  } casos[] = {
      {"assinatura diferente", [](auto& e) { e.bytes[e.registro + 6] = '2'; }},
      {"classe desconhecida", [](auto& e) { e.bytes[EI_CLASS] = ELFCLASSNONE; }},
      {"outra ordem de bytes", [](auto& e) { e.bytes[EI_DATA] ^= ELFDATA2LSB ^ ELFDATA2MSB; }},
      {"cabeçalhos de seção fora do arquivo",
       [](auto& e) { gravarEm(e.bytes, offsetof(E, e_shoff), Elf64_Off{1} << 40); }},
      {"entrada de seção curta",
       [](auto& e) { gravarEm(e.bytes, offsetof(E, e_shentsize), Elf64_Half{sizeof(S) - 1}); }},
      {"índice da tabela de nomes inválido",
       [](auto& e) { gravarEm(e.bytes, offsetof(E, e_shstrndx), Elf64_Half{3}); }},
      {"nome além do fim da tabela de nomes",
       [](auto& e) { gravarEm(e.bytes, e.secaoNomes + offsetof(S, sh_size), Elf64_Xword{22}); }},
      {"nome só parecido", [](auto& e) { e.bytes[e.nomes + 21] = '\0'; }},
      {"seção sem dados no arquivo",
       [](auto& e) {
         // SHT_NOBITS marks a section with no bytes in the file, so its offset must not be read as
         // data.
         gravarEm(e.bytes, e.secaoVersao + offsetof(S, sh_type), Elf64_Word{SHT_NOBITS});
       }},
      {"seção menor que o registro",
       [](auto& e) {
         // The section is one byte too small to hold the record.
         gravarEm(e.bytes, e.secaoVersao + offsetof(S, sh_size),
                  Elf64_Xword{sizeof(TRegistroVersao) - 1});
       }},
      {"registro além do fim do arquivo",
       [](auto& e) {
         // The offset lies 8 bytes before the end, so the record would run past it.
         gravarEm(e.bytes, e.secaoVersao + offsetof(S, sh_offset), Elf64_Off(e.bytes.size() - 8));
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.caso);
    // A fresh file for each case, so the damage does not accumulate.
    TElfSintetico elf = montarElf64();
    caso.estragar(elf);
    esperarSemVersao(gravar("defeituoso", elf.bytes));
  }
  SCOPED_TRACE("ELF sem carimbo");
  // A real system ELF with no version section. The test expects /bin/true to exist.
  esperarSemVersao(QStringLiteral("/bin/true"));
}

TEST(ClassificacaoSO, EstaMaquinaNaoEhWindows) {
  // Takes up to three leading numbers of the kernel version, counting missing ones as 0:
  // "6.8.0-45" gives 6, 8 and 0, and "5" gives 5, 0 and 0. The description must use them in the
  // same "N/C" form as the unknown platform above.
  const auto numeros = QRegularExpression(QStringLiteral(R"(^(\d+)(?:\.(\d+))?(?:\.(\d+))?)"))
                           .match(QSysInfo::kernelVersion());
  ASSERT_TRUE(numeros.hasMatch());
  const auto numero = [&](int indice) {
    return numeros.hasCaptured(indice) ? numeros.captured(indice) : QStringLiteral("0");
  };
  EXPECT_EQ(TVersao::VersaoSO(), vsoNenhum);
  EXPECT_EQ(TVersao::VersaoSODescricao(),
            QStringLiteral("N/C versão %1.%2.%3").arg(numero(1), numero(2), numero(3)));
}

#endif

}  // namespace
