#pragma once

#include <QString>

// Where support staff download a file of the client folder: "http://" + host + folder + "/" +
// name. The path is percent-encoded, so spaces and accented letters survive mail programs.
QString LinkDownloadFTP(const QString& host, const QString& pasta, const QString& arquivo);
