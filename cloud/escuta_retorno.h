#pragma once

#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>
#include <functional>

class QTcpSocket;

// The loopback end of the browser's redirect, on both loopback addresses (a browser may take
// "localhost" for either, and another local user must not hold the one left free): hands the
// query of each request for the return path to `avaliar`, and answers the browser with a short
// page that says whether it went well. Other requests (a favicon) get 404.
class TEscutaRetorno {
 public:
  using TAvaliar = std::function<bool(const QUrlQuery& consulta)>;

  // Raises ENuvem when the port cannot be taken on IPv4's loopback, or on IPv6's where the
  // system has it.
  TEscutaRetorno(const QUrl& retorno, TAvaliar avaliar);

 private:
  void escutar(QTcpServer& servidor, const QHostAddress& endereco, quint16 porta);
  void aceitar(QTcpServer& servidor);
  void ler(QTcpSocket* soquete);

  QTcpServer FServidor;
  QTcpServer FServidorIPv6;
  QString FCaminho;
  TAvaliar FAvaliar;
};
