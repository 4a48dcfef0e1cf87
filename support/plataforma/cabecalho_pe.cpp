/*
 * Reads the machine field of a PE file in four steps: it checks the "MZ" signature at offset 0,
 * takes the 4-byte little-endian offset stored at 0x3c, checks the PE signature at that offset,
 * and reads the 2-byte value right after it. bitsDaMaquina then maps that value to a word size. A
 * failed check or a short read gives an empty result, not an exception.
 */
#include "support/plataforma/cabecalho_pe.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace plataforma {

namespace {

// The DOS header names where the PE header starts; the machine follows its signature.
constexpr std::streamoff PosicaoInicioPE = 0x3c;
constexpr std::array<char, 2> AssinaturaDOS{'M', 'Z'};
constexpr std::array<char, 4> AssinaturaPE{'P', 'E', '\0', '\0'};

// Little-endian unsigned integer of N bytes at the position; empty past the end of the file.
template <std::size_t N>
std::optional<std::uint32_t> lerInteiro(std::ifstream& arquivo, std::streamoff posicao) {
  std::array<unsigned char, N> bytes{};
  arquivo.seekg(posicao);
  if (!arquivo.read(reinterpret_cast<char*>(bytes.data()), N)) return std::nullopt;
  std::uint32_t valor = 0;
  // The loop starts at the last byte so that the first byte ends up lowest: bytes 4c 01 give
  // 0x014c.
  for (std::size_t i = N; i > 0; --i) valor = valor << 8U | bytes[i - 1];
  return valor;
}

// Each helper seeks before it reads, so the order of calls does not matter. A failed read makes
// maquinaPE return at once, so the stream's fail state never reaches a later read.
template <std::size_t N>
bool temAssinatura(std::ifstream& arquivo, std::streamoff posicao,
                   const std::array<char, N>& assinatura) {
  std::array<char, N> lida{};
  arquivo.seekg(posicao);
  return arquivo.read(lida.data(), N) && lida == assinatura;
}

}  // namespace

int bitsDaMaquina(std::uint16_t maquina) {
  switch (maquina) {
    case MaquinaX86:
      return 32;
    case MaquinaX64:
      return 64;
    default:
      return 0;
  }
}

std::optional<std::uint16_t> maquinaPE(const std::string& caminho) {
  std::ifstream arquivo(std::filesystem::path(std::u8string(caminho.begin(), caminho.end())),
                        std::ios::binary);
  if (!temAssinatura(arquivo, 0, AssinaturaDOS)) return std::nullopt;
  const auto inicioPE = lerInteiro<4>(arquivo, PosicaoInicioPE);
  if (!inicioPE || !temAssinatura(arquivo, *inicioPE, AssinaturaPE)) return std::nullopt;
  const auto maquina = lerInteiro<2>(arquivo, *inicioPE + std::streamoff{AssinaturaPE.size()});
  if (!maquina) return std::nullopt;
  return static_cast<std::uint16_t>(*maquina);
}

}  // namespace plataforma
