#pragma once

#include <string>

// Files that hold secrets (passwords, tokens). Texts are UTF-8; failures raise EPlataforma.
namespace plataforma {

// Leaves the file readable and writable by the user running the program only: on Windows an
// access list with that user's one entry, protected from the folder's inherited entries (on a
// terminal server the other users see the same folders); elsewhere mode 0600.
void restringirAoDono(const std::string& caminho);
// The same for a file open as the C runtime's descriptor, before anything is written to it. Qt's
// save files keep theirs open without sharing and under a temporary name.
void restringirAoDono(int descritor);

}  // namespace plataforma
