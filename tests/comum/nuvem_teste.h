#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <thread>

#include "cloud/enderecos_nuvem.h"

// A loopback port nobody listens on now.
int PortaLivre();

// HTTPS stand-ins of the drives (nuvem_servidor.py says what they answer and how tests steer
// them), started for this object alone: a test's files, tokens and orders are nobody else's, so
// tests run side by side. tests/peers/nuvem.sh made the certificates and the application key they
// use; a missing state file, or a stand-in that does not start, raises std::runtime_error.
struct TNuvemTeste {
  TNuvemTeste();
  ~TNuvemTeste();
  TNuvemTeste(const TNuvemTeste&) = delete;
  TNuvemTeste& operator=(const TNuvemTeste&) = delete;

  QString dropbox;  // "https://localhost:<port>"
  QString google;
  QString microsoft;
  QString chave;  // the application key and secret registered with every stand-in
  QString segredo;
  QString certificadoCA;

  // Every service's addresses at its stand-in.
  TEnderecosNuvem enderecos() const;
  // POST /_teste with the order; GET /_teste.
  void controlar(const QJsonObject& ordem) const;
  QJsonObject estado() const;
  // Every request the stand-ins have answered so far.
  qint64 totalPedidos() const;

 private:
  QTemporaryDir FPasta;
  QProcess FServidor;
};

// The tests' browser: fetches the consent page in a thread of its own, as a browser would while
// the program waits in its event loop, and follows the stand-in's redirect to the callback.
class TNavegadorTeste {
 public:
  explicit TNavegadorTeste(QString certificadoCA) : FCertificadoCA(std::move(certificadoCA)) {}
  ~TNavegadorTeste() { esperar(); }
  TNavegadorTeste(const TNavegadorTeste&) = delete;
  TNavegadorTeste& operator=(const TNavegadorTeste&) = delete;

  void abrir(const QUrl& endereco);
  // Waits for the fetch; the page the browser ended on.
  QString esperar();
  int aberturas() const { return FAberturas; }
  // The last fetch ended (esperar() will not wait).
  bool pronta() const { return FPronta; }

 private:
  QString FCertificadoCA;
  std::thread FTarefa;
  std::string FPagina;
  int FAberturas = 0;
  std::atomic<bool> FPronta = false;
};
