#pragma once

#include <QByteArray>
#include <QString>

// What the diagnostic log keeps of one HTTPS request: the method, the address without its query
// (keys travel there) and without token-like path parts, the status and how long it took, and for
// an error status a short excerpt of the service's explanation without anything token-like.
// Never a header or a request body: they carry tokens, codes and secrets.
QString LinhaDiarioHttp(const QByteArray& metodo, const QString& url, long status, qint64 ms,
                        const QByteArray& corpo);
// The same for a request that got no answer, with libcurl's reason.
QString LinhaDiarioHttpSemResposta(const QByteArray& metodo, const QString& url, qint64 ms,
                                   const QString& motivo);

// `texto` with what may be a credential hidden as "***": the value after a name that says token,
// secret, password, key or verifier; a form's `code=` or `key=`; the word after "Bearer" or
// "Basic"; and every run of 32 or more characters of the kinds tokens are made of, but for lower
// case words joined by "_".
QString SemSegredos(const QString& texto);
