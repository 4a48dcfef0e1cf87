// The machine a Windows DLL is built for, read from its PE header on any system.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "comum/arquivos_teste.h"
#include "support/plataforma/cabecalho_pe.h"

namespace {

// The fixture is a 32-bit DLL's first bytes: the DOS header pointing at 0x80, where the PE
// signature is, followed by the machine.
constexpr qsizetype InicioPE = 0x80;
constexpr qsizetype PosicaoMaquina = InicioPE + 4;

QByteArray trocado(QByteArray bytes, qsizetype posicao, const QByteArray& trecho) {
  return bytes.replace(posicao, trecho.size(), trecho);
}

struct TCasoPE {
  const char* nome;
  QByteArray bytes;
  std::optional<std::uint16_t> maquina;
};

TEST(CabecalhoPE, MaquinaLidaDoCabecalho) {
  const QByteArray x86 = LerArquivo(QStringLiteral(":/recursos/dados/cabecalho_pe_32bits.dll"));
  const TCasoPE casos[] = {
      {"x86", x86, plataforma::MaquinaX86},
      {"x64", trocado(x86, PosicaoMaquina, QByteArray("\x64\x86", 2)), plataforma::MaquinaX64},
      {"arm64", trocado(x86, PosicaoMaquina, QByteArray("\x64\xaa", 2)), 0xaa64},
      {"sem MZ", trocado(x86, 0, "ZM"), std::nullopt},
      {"sem assinatura PE", trocado(x86, InicioPE, "PX"), std::nullopt},
      {"PE além do fim", trocado(x86, 0x3c, QByteArray("\x00\x10\x00\x00", 4)), std::nullopt},
      {"cortado na máquina", x86.left(PosicaoMaquina + 1), std::nullopt},
      {"vazio", QByteArray(), std::nullopt},
      {"texto", "MZ não é uma DLL\n", std::nullopt},
  };
  const QTemporaryDir temporaria;
  // The path goes in UTF-8: a folder with accents, as Windows' own "Arquivos de Programas".
  const QString pasta = temporaria.filePath(QStringLiteral("Programação"));
  ASSERT_TRUE(QDir().mkpath(pasta));
  for (const TCasoPE& caso : casos) {
    const QString arquivo = pasta + u'/' + QString::fromUtf8(caso.nome) + QStringLiteral(".dll");
    GravarArquivo(arquivo, caso.bytes);
    EXPECT_EQ(plataforma::maquinaPE(arquivo.toStdString()), caso.maquina) << caso.nome;
  }
  EXPECT_EQ(plataforma::maquinaPE((pasta + QStringLiteral("/ausente.dll")).toStdString()),
            std::nullopt);
}

TEST(CabecalhoPE, BitsDaMaquina) {
  EXPECT_EQ(plataforma::bitsDaMaquina(plataforma::MaquinaX86), 32);
  EXPECT_EQ(plataforma::bitsDaMaquina(plataforma::MaquinaX64), 64);
  EXPECT_EQ(plataforma::bitsDaMaquina(0xaa64), 0);
}

}  // namespace
