/*
 * Converts between Windows-1252 bytes and QString, and checks whether bytes are valid UTF-8.
 * Decoding maps each byte to one UTF-16 unit, looking up bytes 0x80 to 0x9F in Faixa80 and taking
 * every other byte as the code of the same value. Encoding reverses this through byteDe and
 * refuses the whole text when any character has no byte.
 */
#include "support/texto1252.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>

namespace {

// Characters of the bytes 0x80 to 0x9F; every other byte is the character of the same value.
constexpr std::array<char16_t, 32> Faixa80 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool naFaixa80(char16_t codigo) {
  return codigo >= 0x80 && codigo < 0xA0;
}

std::optional<char> byteDe(char16_t codigo) {
  // Codes up to 0xFF outside 0x80–0x9F are their own byte; any other code is searched in the
  // table, and its index gives the byte: index 3 gives 0x83.
  if (codigo <= 0xFF && !naFaixa80(codigo)) return static_cast<char>(codigo);
  const auto achado = std::find(Faixa80.begin(), Faixa80.end(), codigo);
  if (achado == Faixa80.end()) return std::nullopt;
  return static_cast<char>(0x80 + (achado - Faixa80.begin()));
}

}  // namespace

QString decodificarWindows1252(QByteArrayView bytes) {
  // One unit per byte, so the loop writes every position of the uninitialized text.
  QString texto(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    texto[i] = QChar(naFaixa80(byte) ? Faixa80[byte - 0x80] : char16_t{byte});
  }
  return texto;
}

std::optional<QByteArray> codificarWindows1252(QStringView texto) {
  QByteArray bytes;
  bytes.reserve(texto.size());
  for (const QChar caractere : texto) {
    const std::optional<char> byte = byteDe(caractere.unicode());
    // One character without a byte gives nullopt, never a partial encoding.
    if (!byte) return std::nullopt;
    bytes.append(*byte);
  }
  return bytes;
}

bool ehUtf8Valido(QByteArrayView bytes) {
  QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // The decoder works when its result is converted; Stateless makes a cut sequence an error.
  [[maybe_unused]] const QString texto = decodificador.decode(bytes);
  return !decodificador.hasError();
}
