#pragma once

#include <QIODevice>
#include <QString>
#include <memory>

// The bytes one upload sends, made from one local file: the file as it is, or the file compressed
// as it is read. The same file gives the same bytes on every read, so an upload cut short can go
// on from what the other side already holds.
class IOrigemEnvio {
 public:
  virtual ~IOrigemEnvio() = default;
  // The local file the bytes come from, as messages name it.
  virtual QString arquivo() const = 0;
  // How many bytes go. May read the whole file once to learn it; raises EArmazenamento when the
  // file cannot be read, ECancelado once cancelled.
  virtual qint64 tamanho() = 0;
  // Tells the versions of these bytes apart, with their size: a resumed upload goes on only from
  // bytes of the same version. Fit for a file name.
  virtual QString versao() const = 0;
  // The bytes, not yet open. Opened for reading they start at 0 and seek anywhere: a resumed
  // upload starts past what is in place, a repeated part goes back.
  virtual std::unique_ptr<QIODevice> dados() = 0;
};

// The file as it is.
class TOrigemArquivo : public IOrigemEnvio {
 public:
  explicit TOrigemArquivo(QString arquivo) : FArquivo(std::move(arquivo)) {}
  QString arquivo() const override { return FArquivo; }
  qint64 tamanho() override;
  QString versao() const override;
  std::unique_ptr<QIODevice> dados() override;

 private:
  QString FArquivo;
};
