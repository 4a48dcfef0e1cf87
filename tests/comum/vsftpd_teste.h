#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Debian's vsftpd as tests/peers/vsftpd.sh starts it for the suite, as its state file describes
// it. A missing or incomplete state file raises std::runtime_error.
struct TVsftpd {
  TVsftpd();

  // The server's log lines of one kind of transfer ("UPLOAD", "DOWNLOAD"), finished well or not:
  // "OK UPLOAD: Client ..., "/path", 123 bytes, ...".
  QList<QByteArray> transferencias(const char* tipo) const;
  // Until the server has logged `quantas` transfers of that kind.
  void esperarTransferencias(const char* tipo, qsizetype quantas) const;
  // Bytes the last transfer of that kind moved; -1 when it did not end well.
  qint64 bytesDaUltima(const char* tipo) const;
  // Kills every session process (vsftpd forks one or two per login): their connections drop as a
  // network's would, and the listener goes on.
  void derrubarSessoes() const;

  quint16 porta = 0;
  qint64 pid = 0;  // the listener
  QString usuario, senhaUsuario, leitor, senhaLeitor, home, certificadoCA, log;
};
