#pragma once

#include <QList>
#include <QStringList>
#include <functional>

#include "storage/armazenamento_remoto.h"

// Hears an operation as a job would: records its log lines and its transfer events; a test may
// act on each step of a transfer (cancel it, say) through `aoAvancar`.
class TAcompanhamentoTeste : public IAcompanhamento {
 public:
  struct TEvento {
    char tipo;  // 'I'nício, 'A'vanço, 'F'im
    TSentido sentido;
    qint64 valor;
  };

  QStringList linhas;
  QList<TEvento> eventos;
  std::function<void(qint64 feito)> aoAvancar;
  TCancelamento cancelador;

  const TCancelamento& cancelamento() const override { return cancelador; }
  void registrar(const QString& texto) override { linhas << texto; }
  void transferenciaIniciada(TSentido sentido, qint64 total) override {
    eventos.append({'I', sentido, total});
  }
  void transferenciaAvancou(TSentido sentido, qint64 feito) override {
    eventos.append({'A', sentido, feito});
    if (aoAvancar) aoAvancar(feito);
  }
  void transferenciaTerminada(TSentido sentido) override { eventos.append({'F', sentido, 0}); }

  bool contem(const QString& trecho) const { return linhas.join(u'\n').contains(trecho); }
  // Cancels once the transfer has moved `bytes`.
  void cancelarApos(qint64 bytes) {
    aoAvancar = [this, bytes](qint64 feito) {
      if (feito >= bytes) cancelador.cancelar();
    };
  }
};
