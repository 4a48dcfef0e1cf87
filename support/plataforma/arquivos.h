#pragma once

#include <string>
#include <string_view>

// Files that hold secrets (passwords, tokens), and the partial files of downloads. Texts are
// UTF-8; failures raise EPlataforma.
namespace plataforma {

// Leaves the file readable and writable by the user running the program only: on Windows an
// access list with that user's one entry, protected from the folder's inherited entries (on a
// terminal server the other users see the same folders); elsewhere mode 0600.
void restringirAoDono(const std::string& caminho);
// Creates the file, which must not exist (a link in its place is not followed), with those
// rights from the start: nobody else can open it before its first byte. The C runtime's
// descriptor, open for writing.
int criarSoDoDono(const std::string& caminho);
// Puts `dados` in place of the file through a temporary beside it made by criarSoDoDono, forced
// to disk and renamed over it: the old file stands until the new one is whole, and a failure
// leaves no temporary behind.
void gravarSoDoDono(const std::string& caminho, std::string_view dados);
// The name of a temporary for the file: beside it, so a rename stays on one volume; random, so two
// writers never share one.
std::string nomeTemporarioAoLado(const std::string& caminho);

// The partial file of a download, to be resumed: opened for reading and writing without
// following a link, and kept only when it is a plain file of the current user's with no other
// name (on Windows: no reparse point either), so that resuming never writes into a file of
// someone else's or under another name. The C runtime's descriptor; -1 when there is none there
// or it is not such a file.
int abrirParteRetomavel(const std::string& caminho);

}  // namespace plataforma
