#pragma once

#include <QString>

#include "storage/armazenamento_remoto.h"
#include "storage/origem_envio.h"

// A local file sent as a zip that holds it, compressed as it is read and sent: nothing is written
// to disk. The zip is the same bytes for the same file (fixed compression level, the file's own
// modification time, nothing of the moment), so an upload cut short goes on from what the server
// holds, and the size is known before the first byte goes. The entry is the file's name.
class TOrigemZip : public IOrigemEnvio {
 public:
  // Compression level of the entry: part of what makes the bytes the same on every run.
  static constexpr int Nivel = 6;

  // `acompanhamento` hears of the pass that learns the size, and its stop request stops that pass
  // and a seek backwards, which make the zip again from the start.
  TOrigemZip(QString arquivo, IAcompanhamento& acompanhamento);

  QString arquivo() const override { return FArquivo; }
  // The first call compresses the whole file once, in memory, to count the bytes.
  qint64 tamanho() override;
  // The file's time and the time zone, which the zip's time in local time comes from.
  QString versao() const override;
  std::unique_ptr<QIODevice> dados() override;

 private:
  QString FArquivo;
  IAcompanhamento& FAcompanhamento;
  qint64 FTamanho = -1;
};
