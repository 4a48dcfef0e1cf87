/*
 * Finds the version record in an ELF executable. The identification bytes pick the 32- or 64-bit
 * header types. TLeitorElf then walks the section headers and compares each name in the
 * section-name table with ".tmk_versao". The record is read from the matching section's file
 * offset. Every read goes through TLeitorBinario's bounds check and every offset sum through
 * somar, so a truncated or malformed file gives an empty result. The system version comes from
 * QSysInfo and uname.
 */
#ifndef _WIN32

#include "support/plataforma/registro_versao.h"

#include <elf.h>
#include <sys/utsname.h>

#include <QFile>
#include <QSysInfo>
#include <QVersionNumber>
#include <bit>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// sizeof NomeSecao is 12 with the NUL, so a section named ".tmk_versao2" does not match.
constexpr char NomeSecao[] = ".tmk_versao";  // compared with its terminating NUL
constexpr char Assinatura[8] = {'T', 'M', 'K', 'V', 'E', 'R', '1', '\0'};
// Only files in this machine's byte order are accepted, because headers and record are then read
// as native structs with no byte swapping.
constexpr unsigned char DadosNativos =
    std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;

// Offsets come from the file itself: a sum that would wrap around is no position at all.
std::optional<quint64> somar(quint64 base, quint64 deslocamento) {
  if (deslocamento > std::numeric_limits<quint64>::max() - base) return std::nullopt;
  return base + deslocamento;
}

// Reads byte ranges of a file, refusing any range that does not lie wholly inside it.
class TLeitorBinario {
 public:
  explicit TLeitorBinario(const QString& arquivo) : FArquivo(arquivo) {}

  bool abrir() { return FArquivo.open(QIODevice::ReadOnly); }

  bool ler(quint64 posicao, void* destino, quint64 tamanho) {
    const auto total = static_cast<quint64>(FArquivo.size());
    // Written as a subtraction so no sum can overflow: with total 100, posicao 90 and tamanho 20,
    // the read fails because 20 > 10.
    if (posicao > total || tamanho > total - posicao) return false;
    const auto lidos = static_cast<qint64>(tamanho);
    return FArquivo.seek(static_cast<qint64>(posicao)) &&
           FArquivo.read(static_cast<char*>(destino), lidos) == lidos;
  }

  template <typename T>
  std::optional<T> ler(quint64 posicao) {
    static_assert(std::is_trivially_copyable_v<T>);
    T valor;
    if (!ler(posicao, &valor, sizeof valor)) return std::nullopt;
    return valor;
  }

 private:
  QFile FArquivo;
};

// Finds the version section through the section headers of one ELF class.
template <typename Ehdr, typename Shdr>
class TLeitorElf {
 public:
  explicit TLeitorElf(TLeitorBinario& arquivo) : FArquivo(arquivo) {}

  std::optional<TRegistroVersao> lerRegistro() {
    const auto cabecalho = FArquivo.ler<Ehdr>(0);
    // Entries smaller than Shdr could not be read as one; larger entries are accepted, their extra
    // bytes skipped by the e_shentsize stride.
    if (!cabecalho || cabecalho->e_shentsize < sizeof(Shdr)) return std::nullopt;
    const auto nomes = secao(*cabecalho, cabecalho->e_shstrndx);
    if (!nomes) return std::nullopt;
    // The first section with the name wins; an entry that cannot be read is skipped rather than
    // ending the search.
    for (quint64 indice = 0; indice < cabecalho->e_shnum; ++indice) {
      const auto atual = secao(*cabecalho, indice);
      if (atual && temNomeProcurado(*nomes, *atual)) return registroEm(*atual);
    }
    return std::nullopt;
  }

 private:
  std::optional<Shdr> secao(const Ehdr& cabecalho, quint64 indice) {
    if (indice >= cabecalho.e_shnum) return std::nullopt;
    // indice is below e_shnum and both are 16-bit, so the product stays under 2^32; only the sum
    // with e_shoff can wrap.
    const auto posicao = somar(cabecalho.e_shoff, indice * cabecalho.e_shentsize);
    return posicao ? FArquivo.ler<Shdr>(*posicao) : std::nullopt;
  }

  bool temNomeProcurado(const Shdr& nomes, const Shdr& candidata) {
    char nome[sizeof NomeSecao];
    // All 12 name bytes must lie inside the name table: sh_name 100 in a table of size 110 fails,
    // as 12 > 10.
    if (candidata.sh_name > nomes.sh_size || sizeof nome > nomes.sh_size - candidata.sh_name)
      return false;
    const auto posicao = somar(nomes.sh_offset, candidata.sh_name);
    return posicao && FArquivo.ler(*posicao, nome, sizeof nome) &&
           std::memcmp(nome, NomeSecao, sizeof nome) == 0;
  }

  std::optional<TRegistroVersao> registroEm(const Shdr& versao) {
    // A SHT_NOBITS section occupies no bytes in the file, so its sh_offset points at nothing of
    // its own.
    if (versao.sh_type == SHT_NOBITS || versao.sh_size < sizeof(TRegistroVersao))
      return std::nullopt;
    return FArquivo.ler<TRegistroVersao>(versao.sh_offset);
  }

  TLeitorBinario& FArquivo;
};

std::optional<TRegistroVersao> lerRegistroElf(TLeitorBinario& arquivo) {
  unsigned char identificacao[EI_NIDENT];
  if (!arquivo.ler(0, identificacao, sizeof identificacao) ||
      std::memcmp(identificacao, ELFMAG, SELFMAG) != 0 || identificacao[EI_DATA] != DadosNativos)
    return std::nullopt;
  switch (identificacao[EI_CLASS]) {
    case ELFCLASS32:
      return TLeitorElf<Elf32_Ehdr, Elf32_Shdr>(arquivo).lerRegistro();
    case ELFCLASS64:
      return TLeitorElf<Elf64_Ehdr, Elf64_Shdr>(arquivo).lerRegistro();
    default:
      return std::nullopt;
  }
}

TNumerosVersao numerosDe(const TRegistroVersao& registro) {
  // versaoMS 0x00020005 gives major 2 and minor 5; versaoLS splits the same way into release and
  // build.
  return {static_cast<std::uint16_t>(registro.versaoMS >> 16),
          static_cast<std::uint16_t>(registro.versaoMS & 0xFFFF),
          static_cast<std::uint16_t>(registro.versaoLS >> 16),
          static_cast<std::uint16_t>(registro.versaoLS & 0xFFFF)};
}

std::uint32_t segmento(const QVersionNumber& versao, int indice) {
  return static_cast<std::uint32_t>(versao.segmentAt(indice));
}

}  // namespace

std::optional<TNumerosVersao> lerRegistroVersao(const std::string& arquivo) {
  TLeitorBinario leitor(QString::fromStdString(arquivo));
  if (!leitor.abrir()) return std::nullopt;
  const auto registro = lerRegistroElf(leitor);
  // A section with the right name but another signature counts as no record.
  if (!registro || std::memcmp(registro->assinatura, Assinatura, sizeof Assinatura) != 0)
    return std::nullopt;
  return numerosDe(*registro);
}

// The kernel release ("6.1.0-18-amd64") gives major, minor and build; missing numbers are 0.
// The product name is the distribution's ("Debian GNU/Linux 12 (bookworm)").
TVersaoSistema lerVersaoSistema() {
  TVersaoSistema resultado;
  resultado.nomeProduto = QSysInfo::prettyProductName().toStdString();
  utsname sistema{};
  if (uname(&sistema) != 0) return resultado;
  // fromString stops at the first part that is not a number, so "6.1.0-18-amd64" gives 6.1.0.
  const auto versao = QVersionNumber::fromString(QString::fromLocal8Bit(sistema.release));
  resultado.major = segmento(versao, 0);
  resultado.minor = segmento(versao, 1);
  resultado.build = segmento(versao, 2);
  return resultado;
}

#endif
