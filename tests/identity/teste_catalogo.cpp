/*
 * Checks the system and entity-type catalogue: the abbreviations at both ends of each enum, plus
 * those that differ from the enum names. It also pins two stored ordinals and checks how
 * tipoEntidadeDe maps arbitrary integers.
 */
#include <gtest/gtest.h>

#include "identity/catalogo.h"

namespace {

TEST(Catalogo, SiglasDasPontasEDosNomesQueDiferemDoSistema) {
  const struct {
    QString obtida;
    const char* esperada;
  } casos[] = {
      {SiglasSistema(kvxOutros), "Outros"},
      {SiglasSistema(kvxRUV), "TMKRUV"},
      {SiglasSistema(kvxSaude), "VUD"},
      {SiglasSistema(kvxSecretaria), "TAV"},
      {SiglasSistema(kvxVUDWeb), "VUDWEB"},
      {SiglasTipoEntidade(Outros), "OUTROS"},
      {SiglasTipoEntidade(Previdencia), "RPPS"},
      {SiglasTipoEntidade(AssistenciaSocial), "PEX"},
      {SiglasTipoEntidade(SecretariaMunicipal), "SECRETARIA"},
  };
  for (const auto& caso : casos) EXPECT_EQ(caso.obtida, QString::fromUtf8(caso.esperada));
}

// The ordinals are stored in client databases and settings.
TEST(Catalogo, OrdinaisEstaveis) {
  EXPECT_EQ(kvxVUDWeb, 32);
  EXPECT_EQ(SecretariaMunicipal, 22);
}

// Negative values, 0, and anything past 22 (SecretariaMunicipal) become Outros; 3 maps to
// Previdencia.
TEST(Catalogo, TipoEntidadeForaDoCatalogoEOutros) {
  const struct {
    int ordinal;
    TTipoEntidade tipo;
  } casos[] = {{-1, Outros}, {0, Outros},  {3, Previdencia}, {22, SecretariaMunicipal},
               {23, Outros}, {255, Outros}};
  for (const auto& caso : casos) EXPECT_EQ(tipoEntidadeDe(caso.ordinal), caso.tipo) << caso.ordinal;
}

}  // namespace
