#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

// The entries of a zip held in memory, by name, read with libarchive as another program would.
// A zip that does not read to its end raises std::runtime_error.
QMap<QString, QByteArray> EntradasZip(const QByteArray& zip);
