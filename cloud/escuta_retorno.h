#pragma once

#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QTcpSocket;

// The loopback end of the browser's redirect: hands the query of each request for the return
// path to `avaliar`, and answers the browser with a short page that says whether it went well.
// Other requests (a favicon) get 404.
class TEscutaRetorno {
 public:
  using TAvaliar = std::function<bool(const QUrlQuery& consulta)>;

  // Raises ENuvem when the port cannot be taken.
  TEscutaRetorno(const QUrl& retorno, TAvaliar avaliar);

 private:
  void aceitar();
  void ler(QTcpSocket* soquete);

  QTcpServer FServidor;
  QString FCaminho;
  TAvaliar FAvaliar;
};
