#pragma once

#include <QString>
#include <QStringList>

// The stored names (with their folder path) of a zip archive's entries, in archive order, read
// from its central directory alone: the entries' data and local headers are never read. A
// missing, damaged or non-zip file raises TZEVException naming the file.
QStringList listarDiretorioZip(const QString& caminho);
