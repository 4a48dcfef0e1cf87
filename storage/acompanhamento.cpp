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
  static TAcompanhamentoNulo nulo;
  return nulo;
}
