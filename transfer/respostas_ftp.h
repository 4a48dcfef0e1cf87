#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include "storage/armazenamento_remoto.h"

// One reply of the server and the command it answers.
struct TRespostaFTP {
  int codigo = 0;
  QStringList linhas;  // without the code
  QByteArray comando;  // verb of the command sent before it; empty for the greeting

  bool recusa() const { return codigo >= 400; }
  // A refusal for now (4xx): the same command later may go through.
  bool passageira() const { return codigo >= 400 && codigo < 500; }
  // What the refusal says: for now only, no such file (550 to a command on an existing file), or
  // refused for good.
  TTipoFalha tipoFalha() const;
  QString texto() const { return linhas.join(u'\n'); }
};

// Assembles the reply lines libcurl hands over one by one into replies, and passes every line to
// the status log. Commands are known by their verb only: arguments (a password) are never
// kept.
class TLeitorRespostas {
 public:
  void setAcompanhamento(IAcompanhamento* acompanhamento) { FAcompanhamento = acompanhamento; }

  // A command line as sent.
  void comandoEnviado(QByteArrayView linha);
  // A line as received, line break included. Returns the code of the reply it belongs to, 0 for
  // lines that are no reply (libcurl adds a few of its own).
  int receberLinha(QByteArrayView linha);

  // A note of the client's own for the status log.
  void anotar(const QString& texto) { emitir(texto); }

  // Forgets the replies read so far.
  void limpar();
  const QList<TRespostaFTP>& respostas() const { return FRespostas; }
  // The last reply to the verb, nullptr when there is none.
  const TRespostaFTP* respostaA(QByteArrayView comando) const;

 private:
  void emitir(const QString& texto);

  IAcompanhamento* FAcompanhamento = nullptr;
  QByteArray FComando;
  TRespostaFTP FEmCurso;  // a multi-line reply not yet complete (code 0 when none)
  QList<TRespostaFTP> FRespostas;
};

// The folder of a 257 reply: "/path" in quotes, with inner quotes doubled.
QString pastaDaResposta257(const QString& texto);
