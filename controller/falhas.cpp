#include "controller/falhas.h"

#include "net/erro_rede.h"
#include "storage/armazenamento_remoto.h"

bool PodeTentarDeNovo(const std::exception_ptr& erro) {
  try {
    std::rethrow_exception(erro);
  } catch (const EFalhaUsuario& e) {
    return e.passageira();
  } catch (const EArmazenamento& e) {
    return e.passageira();
  } catch (const ERede& e) {
    return e.passageira();
  } catch (...) {
    return false;
  }
}
