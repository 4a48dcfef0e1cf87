#pragma once

#include <QString>
#include <QtGlobal>

// Results of ValidarArquivo.
inline constexpr quint8 ArquivoValido = 0;
inline constexpr quint8 NomeInvalido = 1;     // no product code or backup word in the name
inline constexpr quint8 SemBancoDeDados = 2;  // a zip or 7z archive without a database entry

// The lower-case text from the name's last dot on (folders of archive entries excluded); empty
// when there is none.
QString extensaoArquivo(const QString& nome);

// Whether a local file looks like a backup of one of the maker's databases before it is
// uploaded. extensaoFiltro is the custom extension in ".ext" form, or empty when none is set.
// Zip and 7z archives are opened and listed; their errors (TZEVException) are not caught.
quint8 ValidarArquivo(const QString& caminho, const QString& extensaoFiltro);

// Whether the file begins as gbak begins every backup: the backup description record, then the
// backup format's number. False for a file that cannot be read.
bool BackupFirebird(const QString& caminho);

// Whether the file goes as it is when uploads are compressed: it is compressed already.
bool ArquivoCompactado(const QString& nome);

// The name a compressed upload of `nome` takes: the extension becomes ".zip"
// ("qmrt_backup.fbk" -> "qmrt_backup.zip"), unless that loses the name's product code
// ("dados.bkp" -> "dados.bkp.zip"); the entry inside keeps `nome`.
QString NomeCompactado(const QString& nome);
