#pragma once

#include <QString>
#include <QtGlobal>

// Direction of a data transfer, as the FTP client reports it.
enum class TWorkMode { wmRead, wmWrite };

// Receives the FTP client's status texts (server replies, never a password).
class IEventoStatusFTP {
 public:
  virtual ~IEventoStatusFTP() = default;
  virtual void IdFTP1Status(int codigo, const QString& texto) = 0;
};

// Receives the FTP client's work events for file transfers. The client reports them only while
// a receiver is attached, so listings can run without moving the progress bar.
class IEventosTrabalhoFTP {
 public:
  virtual ~IEventosTrabalhoFTP() = default;
  virtual void IdFTP1WorkBegin(TWorkMode modo, qint64 esperado) = 0;
  virtual void IdFTP1Work(TWorkMode modo, qint64 contagem) = 0;
  virtual void IdFTP1WorkEnd(TWorkMode modo) = 0;
};
