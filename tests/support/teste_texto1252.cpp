/*
 * Pins down the Windows-1252 and UTF-8 helpers. decodificarWindows1252 turns each of the 256 byte
 * values into a distinct character, and codificarWindows1252 turns those characters back into the
 * same bytes; a string holding any character without a byte gives a result with no value.
 * ehUtf8Valido accepts only well-formed UTF-8. The tables use GoogleTest value parameters, and the
 * name generators turn each row into a readable test name.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <cctype>
#include <string>

#include "support/texto1252.h"

namespace {

// A full round trip: 256 characters come out, and all of them are distinct, so no two bytes share
// a character. Encoding them gives back exactly the input, the 0x80–0x9F block included.
TEST(Texto1252, TodosOsBytesVoltamIguaisECadaUmViraUmCaractereProprio) {
  QByteArray todos;
  for (int byte = 0; byte < 256; ++byte) todos.append(static_cast<char>(byte));
  const QString texto = decodificarWindows1252(todos);
  ASSERT_EQ(texto.size(), 256);
  EXPECT_EQ(QSet<QChar>(texto.begin(), texto.end()).size(), 256);
  EXPECT_EQ(codificarWindows1252(texto), todos);
}

// One table row: a NUL-terminated UTF-16 literal holding a single character, and the one byte that
// must match it in both directions.
struct Par {
  const char16_t* caractere;
  char byte;
};

class Texto1252Pares : public testing::TestWithParam<Par> {};

TEST_P(Texto1252Pares, CaractereEByteSeCorrespondem) {
  const QString caractere = QString::fromUtf16(GetParam().caractere);
  const QByteArray byte(1, GetParam().byte);
  EXPECT_EQ(decodificarWindows1252(byte), caractere);
  EXPECT_EQ(codificarWindows1252(caractere), byte);
}

// Test names: the byte in hexadecimal ("byte_E7").
std::string nomeDoPar(const testing::TestParamInfo<Par>& par) {
  // The byte in hex keeps the names unique and within the letters, digits and underscores
  // GoogleTest allows; raw characters such as ç would not be. For example, '\xE7' gives "E7".
  return "byte_" + QByteArray(1, par.param.byte).toHex().toUpper().toStdString();
}

// The rows cover ASCII, Latin-1 letters and the 0x80–0x9F block, where Windows-1252 puts
// characters such as the euro sign. They also cover the slots 0x81 and 0x9D, which the standard
// leaves undefined and which map here to the C1 control of the same value, and the edges 0xA0 and
// 0xFF.
INSTANTIATE_TEST_SUITE_P(Tabela, Texto1252Pares,
                         testing::Values(Par{u"A", 'A'}, Par{u"ç", '\xE7'}, Par{u"ã", '\xE3'},
                                         Par{u"€", '\x80'}, Par{u"Š", '\x8A'}, Par{u"Ÿ", '\x9F'},
                                         Par{u"\u0081", '\x81'}, Par{u"\u009D", '\x9D'},
                                         Par{u"\u00A0", '\xA0'}, Par{u"ÿ", '\xFF'}),
                         nomeDoPar);

TEST(Texto1252, CaractereSemByteNaoCodifica) {
  // Each input holds at least one character outside Windows-1252. U+0080 is among them, since its
  // byte 0x80 already belongs to the euro sign. So does a character outside the BMP, which is held
  // as a surrogate pair. One such character makes the whole string fail, even when the rest, as in
  // "São ", would encode.
  for (const char16_t* texto : {u"漢", u"Ω", u"São \u0080", u"\U0001F600", u"\u2028"}) {
    EXPECT_FALSE(codificarWindows1252(QString::fromUtf16(texto)).has_value())
        << QString::fromUtf16(texto).toStdString();
  }
}

// One validation case. The bytes are a NUL-terminated string, so no case can contain a 0 byte.
struct CasoUtf8 {
  const char* bytes;
  bool valido;
};

class Utf8Valido : public testing::TestWithParam<CasoUtf8> {};

TEST_P(Utf8Valido, ReconheceUtf8Estrito) {
  EXPECT_EQ(ehUtf8Valido(GetParam().bytes), GetParam().valido) << GetParam().bytes;
}

// Test names: the verdict, then the bytes, letters and digits as they are and any other byte in
// hexadecimal ("valido_S_C3_A3o").
std::string nomeDoCasoUtf8(const testing::TestParamInfo<CasoUtf8>& caso) {
  std::string bytes;
  // Each byte is handled on its own, so "abc\r\n" becomes "abc_0D_0A".
  for (const char* byte = caso.param.bytes; *byte; ++byte) {
    const auto valor = static_cast<unsigned char>(*byte);
    if (valor < 128 && std::isalnum(valor))
      bytes += *byte;
    else
      bytes += '_' + QByteArray(1, *byte).toHex().toUpper().toStdString();
  }
  // Without this, the empty case would be named just "valido".
  if (bytes.empty()) bytes = "_vazio";
  // Adds the separator after the verdict when the name starts with a letter or digit. A name that
  // starts with a hex byte already begins with '_'.
  if (bytes.front() != '_') bytes.insert(0, 1, '_');
  return (caso.param.valido ? "valido" : "invalido") + bytes;
}

// The invalid rows are a lone Latin-1 byte, sequences cut short at the end, overlong forms (a C0
// lead, and E0 followed by 80), a UTF-16 surrogate encoded as UTF-8 (ED A0), a code point above
// U+10FFFF (F4 90), a stray continuation byte, and 0xFF. A leading BOM is accepted.
INSTANTIATE_TEST_SUITE_P(
    Tabela, Utf8Valido,
    testing::Values(CasoUtf8{"", true}, CasoUtf8{"abc\r\n", true}, CasoUtf8{"S\xC3\xA3o", true},
                    CasoUtf8{"\xEF\xBB\xBF[a]", true}, CasoUtf8{"\xE2\x82\xAC", true},
                    CasoUtf8{"\xF0\x9F\x98\x80", true}, CasoUtf8{"S\xE3o", false},
                    CasoUtf8{"fim cortado \xC3", false}, CasoUtf8{"\xE2\x82", false},
                    CasoUtf8{"\xC0\xAF", false}, CasoUtf8{"\xE0\x80\xAF", false},
                    CasoUtf8{"\xED\xA0\x80", false}, CasoUtf8{"\xF4\x90\x80\x80", false},
                    CasoUtf8{"\x80", false}, CasoUtf8{"\xFF", false}),
    nomeDoCasoUtf8);

}  // namespace
