#pragma once

#include <QString>
#include <QStringList>

// The addresses (local@domain) of a list typed as in an e-mail header: entries separated by ";"
// or ",", each a bare address or one in angle brackets after a display name, with quoted strings
// and comments allowed ("Fulano de Tal" <a@b.com>; b@c.com (suporte)). Separators inside quotes,
// comments or angle brackets do not split. Empty entries are skipped and an address repeated is
// kept once. Raises Exception naming the first entry, as typed, that holds no valid address, or
// when the list holds no address at all.
QStringList enderecosDaLista(const QString& lista);

// Whether the text is a bare address fit for the SMTP envelope: local@domain with no space,
// control character or angle bracket, the local part a dot-atom or a quoted string, the domain a
// dot-atom with a dot, or "localhost".
bool enderecoValido(const QString& endereco);
