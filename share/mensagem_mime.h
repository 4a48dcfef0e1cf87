#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

// One e-mail as MIME text, produced in pieces so attachments stream from disk. Headers: From,
// Subject, Date, Message-ID and MIME-Version; no recipient header (every recipient is a blind
// copy). The body is HTML when it holds a "<", plain text otherwise, UTF-8 in base64; with
// attachments the message is multipart/mixed, the text first and then each file in order.
class TMensagemMIME {
 public:
  // Opens every attachment now; raises Exception naming the first that cannot be read.
  TMensagemMIME(const QString& remetente, const QString& assunto, const QStringList& corpo,
                const QStringList& anexos, const QDateTime& data = QDateTime::currentDateTime());
  ~TMensagemMIME();
  TMensagemMIME(const TMensagemMIME&) = delete;
  TMensagemMIME& operator=(const TMensagemMIME&) = delete;

  // Copies up to `maximo` next bytes of the message; 0 at its end. Raises Exception naming the
  // attachment when one can no longer be read, or ends before the size it had when opened.
  qint64 ler(char* destino, qint64 maximo);

 private:
  struct TAnexo {
    QString caminho;
    std::unique_ptr<QFile> arquivo;
    qint64 tamanho = 0;
    qint64 lidos = 0;
    bool terminado = false;
  };
  // Literal text, then the attachment's content in base64 when there is one.
  struct TTrecho {
    QByteArray texto;
    std::unique_ptr<TAnexo> anexo;
  };

  bool produzir();
  QByteArray lerAnexo(TAnexo& anexo);

  std::vector<TTrecho> FTrechos;
  size_t FTrecho = 0;
  bool FTextoLido = false;
  QByteArray FPendente;
  qsizetype FPosicao = 0;
};

// The Subject header line(s): the text as is when ASCII, otherwise RFC 2047 encoded-words of at
// most 75 characters folded one per line. Line breaks in the subject become spaces.
QByteArray cabecalhoAssunto(const QString& assunto);

// RFC 5322 date, as "Tue, 04 Mar 2025 14:05:09 -0300".
QByteArray dataRFC5322(const QDateTime& data);
