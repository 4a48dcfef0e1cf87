/*
 * FormataNomeCidade turns a city name into its folder form, as the table shows. It uppercases and
 * removes accents, turns spaces into underscores, and drops quotes, slashes, backslashes and
 * symbols such as € and Ñ. Hyphens, dots, brackets and ´ are kept.
 */
#include <gtest/gtest.h>

#include "identity/cidade.h"

namespace {

TEST(FormataNomeCidade, FormaDaPastaDoCliente) {
  const std::pair<QString, QString> casos[] = {
      {"São João d'Aliança", "SAO_JOAO_DALIANCA"},
      {"Mogi-Mirim", "MOGI-MIRIM"},
      {"ITAPEÑA", "ITAPEA"},
      {"Pingo-d\"Água", "PINGO-DAGUA"},
      {"Açaí (Velho) [1]", "ACAI_(VELHO)_[1]"},
      {"Ünião·do·Sul€", "UNIAODOSUL"},
      {"Santa Bárbara d´Oeste", "SANTA_BARBARA_D\u00B4OESTE"},
      {"Barra/../Mansa\\x", "BARRA..MANSAX"},
      {"", ""},
  };
  for (const auto& [cidade, pasta] : casos)
    EXPECT_EQ(TFtpTamaskelUtil::FormataNomeCidade(cidade), pasta) << cidade.toStdString();
}

}  // namespace
