#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "support/excecoes.h"

// Shows how far an extraction has gone, counted in archive entries.
class IZEVProgressBar {
 public:
  virtual ~IZEVProgressBar() = default;
  virtual void progresso(int entradasFeitas, int totalEntradas) = 0;
};

// Reads an archive: the names of its entries and their extraction into a folder. Errors of the
// archive (missing, damaged, not of the reader's format) raise TZEVException naming the file.
class IZEVDescompactador {
 public:
  virtual ~IZEVDescompactador() = default;
  // Built on the first call from the archive's directory, without extracting, and kept.
  virtual const QStringList& listarEntradas() = 0;
  virtual void SetProgressBar(std::shared_ptr<IZEVProgressBar> barra) = 0;
  // Extracts every entry into the folder, overwriting files already there. Keeping folders,
  // entries whose names would lead out of the folder are refused; otherwise every file lands
  // directly in the folder under the last part of its name. True when every entry was extracted.
  virtual bool extrairPara(const QString& pasta, bool manterPastas) = 0;
};

// Raises the TZEVException for an archive file that cannot be read, naming the file.
[[noreturn]] void falharArquivoCompactado(const QString& caminho, const QString& erro);

struct TFormatoArquivo;

// Both readers over libarchive; each operation is one pass over the file.
class TZEVDescompactadorLibArchive : public IZEVDescompactador {
 public:
  const QStringList& listarEntradas() override;
  void SetProgressBar(std::shared_ptr<IZEVProgressBar> barra) override;
  bool extrairPara(const QString& pasta, bool manterPastas) override;

 protected:
  TZEVDescompactadorLibArchive(QString caminho, const TFormatoArquivo& formato);
  // What listarEntradas keeps: the stored names, from one libarchive pass over the headers
  // unless a reader has a quicker way to them.
  virtual QStringList lerEntradas() const;
  const QString& caminho() const { return FCaminho; }

 private:
  QString FCaminho;
  const TFormatoArquivo& FFormato;
  std::optional<QStringList> FArquivos;
  std::shared_ptr<IZEVProgressBar> pgbr;
};

// Zip archives, listed from their central directory alone (libzip); names keep their folder path.
class TZEVDescompactadorZip : public TZEVDescompactadorLibArchive {
 public:
  explicit TZEVDescompactadorZip(const QString& caminho);

 protected:
  QStringList lerEntradas() const override;
};

// 7z archives, listed from their header without decompressing entry data (symbolic links aside:
// their target is entry data); names without folder.
class TZEVDescompactador7za : public TZEVDescompactadorLibArchive {
 public:
  explicit TZEVDescompactador7za(const QString& caminho);

 protected:
  QStringList lerEntradas() const override;
};
