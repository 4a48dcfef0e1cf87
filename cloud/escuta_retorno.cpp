/*
 * Serves the loopback page that the browser reaches after authorization. Each listener accepts
 * connections and reads the first request line of each one. The path is checked against the return
 * path and the query goes to the evaluator. The evaluator's answer picks the page sent back, and
 * then the connection is closed.
 */
#include "cloud/escuta_retorno.h"

#include <QTcpSocket>

#include "cloud/erro_nuvem.h"

namespace {

// Cap on the request line. Once this many bytes wait with no line end, the line is cut there
// instead of waiting for more.
constexpr qsizetype PedidoMaximo = 16384;

QByteArray resposta(const QByteArray& status, const QString& texto) {
  // The text is inserted as is, and Content-Length below counts the UTF-8 bytes, not the
  // characters, since the pages hold accented letters.
  const QByteArray corpo =
      QStringLiteral(
          "<!DOCTYPE html><html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
          "<title>Utilitário FTP Tamaskel</title></head><body><p>%1</p></body></html>")
          .arg(texto)
          .toUtf8();
  return "HTTP/1.1 " + status +
         "\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
         "Content-Length: " +
         QByteArray::number(corpo.size()) + "\r\n\r\n" + corpo;
}

}  // namespace

TEscutaRetorno::TEscutaRetorno(const QUrl& retorno, TAvaliar avaliar)
    : FCaminho(retorno.path().isEmpty() ? QStringLiteral("/") : retorno.path()),
      FAvaliar(std::move(avaliar)) {
  // The return address names loopback ("127.0.0.1" or "localhost"): nothing else may answer.
  const auto porta = static_cast<quint16>(retorno.port());
  escutar(FServidor, QHostAddress(QHostAddress::LocalHost), porta);
  // A throwaway listener on a free IPv6 port tests whether the system has IPv6 loopback. Only then
  // is the real port taken there, so a system without IPv6 still works on IPv4 alone.
  if (QTcpServer sondagem; sondagem.listen(QHostAddress::LocalHostIPv6, 0)) {
    sondagem.close();
    escutar(FServidorIPv6, QHostAddress(QHostAddress::LocalHostIPv6), porta);
  }
}

void TEscutaRetorno::escutar(QTcpServer& servidor, const QHostAddress& endereco, quint16 porta) {
  if (!servidor.listen(endereco, porta))
    throw ENuvem(QStringLiteral("A porta %1 de retorno da autorização está em uso: %2")
                     .arg(porta)
                     .arg(servidor.errorString()));
  // The server is the context of this connection, so the slot goes away with the server.
  QObject::connect(&servidor, &QTcpServer::newConnection, &servidor,
                   [this, &servidor] { aceitar(servidor); });
}

void TEscutaRetorno::aceitar(QTcpServer& servidor) {
  // Takes every waiting connection, since one signal may stand for several.
  while (QTcpSocket* soquete = servidor.nextPendingConnection()) {
    QObject::connect(soquete, &QTcpSocket::disconnected, soquete, &QObject::deleteLater);
    QObject::connect(soquete, &QTcpSocket::readyRead, soquete, [this, soquete] { ler(soquete); });
  }
}

// Only the request line matters; the rest of the request is read until the blank line.
void TEscutaRetorno::ler(QTcpSocket* soquete) {
  // Waits for more data until a whole line is in or the cap is reached.
  if (!soquete->canReadLine() && soquete->bytesAvailable() < PedidoMaximo) return;
  const QByteArray linha = soquete->readLine(PedidoMaximo).trimmed();
  const QList<QByteArray> partes = linha.split(' ');
  const QUrl alvo(QString::fromLatin1(partes.value(1)));
  QByteArray texto;
  // A request that is not GET, or has any other path (such as /favicon.ico), gets 404 and never
  // reaches the evaluator.
  if (partes.value(0) != "GET" || alvo.path() != FCaminho) {
    texto = resposta("404 Not Found", QStringLiteral("Página não encontrada."));
  } else if (FAvaliar(QUrlQuery(alvo))) {
    texto = resposta("200 OK", QStringLiteral("Autorização concluída. Pode fechar esta janela e "
                                              "voltar ao Utilitário FTP Tamaskel."));
  } else {
    texto = resposta("400 Bad Request",
                     QStringLiteral("A autorização não foi concluída. Volte ao Utilitário FTP "
                                    "Tamaskel para ver o motivo."));
  }
  // Drops every connection from this socket, readyRead included, so later bytes of the request do
  // not call ler again. The deleteLater link goes with them and is made anew below.
  soquete->disconnect();
  soquete->write(texto);
  // Out now: the listener and its sockets go as soon as the wait ends.
  soquete->flush();
  soquete->disconnectFromHost();
  QObject::connect(soquete, &QTcpSocket::disconnected, soquete, &QObject::deleteLater);
}
