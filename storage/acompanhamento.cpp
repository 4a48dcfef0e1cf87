/*
 * Supplies a do-nothing observer for storages that no job watches, and a guard that pairs each
 * transfer's start and end notices on an observer.
 */
#include "storage/armazenamento_remoto.h"

namespace {

class TAcompanhamentoNulo : public IAcompanhamento {
 public:
  const TCancelamento& cancelamento() const override { return FCancelamento; }
  void registrar(const QString&) override {}
  void transferenciaIniciada(TSentido, qint64) override {}
  void transferenciaAvancou(TSentido, qint64) override {}
  void transferenciaTerminada(TSentido) override {}

 private:
  TCancelamento FCancelamento;
};

}  // namespace

IAcompanhamento& AcompanhamentoNulo() {
  // A function-local static, built once on the first call and shared by every caller.
  static TAcompanhamentoNulo nulo;
  return nulo;
}

// The start notice goes out on construction and the end notice in the destructor, so a transfer
// left by an exception still reports its end.
TAvisoTransferencia::TAvisoTransferencia(IAcompanhamento& acompanhamento, TSentido sentido,
                                         qint64 total)
    : FAcompanhamento(acompanhamento), FSentido(sentido) {
  FAcompanhamento.transferenciaIniciada(FSentido, total);
}

TAvisoTransferencia::~TAvisoTransferencia() {
  FAcompanhamento.transferenciaTerminada(FSentido);
}

void TAvisoTransferencia::avancar(qint64 feito) const {
  FAcompanhamento.transferenciaAvancou(FSentido, feito);
}
