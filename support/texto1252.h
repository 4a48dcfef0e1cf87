#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Windows-1252 text. Decoding never loses a byte: the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control characters of the same value.
QString decodificarWindows1252(QByteArrayView bytes);

// Empty when some character has no Windows-1252 byte.
std::optional<QByteArray> codificarWindows1252(QStringView texto);

// Strict UTF-8: no overlong forms, surrogates, values above U+10FFFF or cut sequences.
bool ehUtf8Valido(QByteArrayView bytes);
