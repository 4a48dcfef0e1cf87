#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include "identity/sessao_cliente.h"

// What the share message tells support staff about a file put into the client folder. A drive's
// message names neither host nor folder.
struct TDadosCompartilhamento {
  TSessaoCliente sessao;
  bool cloud = false;
  QString arquivo;
  QString link;
};

// The body lines, the first one empty.
QStringList LinhasCompartilhamento(const TDadosCompartilhamento& dados);
// Each line followed by CR LF.
QString TextoCompartilhamento(const QStringList& linhas);
QString AssuntoCompartilhamento(const TDadosCompartilhamento& dados);
// A mailto: address without recipient, subject and body encoded so every character arrives.
QUrl EnderecoMailto(const QString& assunto, const QString& texto);
// The direct e-mail's body: the user's note in place of the first line, the notice at the end.
// The sender takes a body holding "<" for HTML: when a value brings one, every line goes
// escaped and ends in <br>, so names and the note read as typed and never as markup.
QStringList LinhasEmailDireto(QStringList linhas, const QString& nota);
