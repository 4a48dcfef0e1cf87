// A server whose listings never end: the listing stops at its bounds with a message, before it
// fills the memory.
#include <gtest/gtest.h>

#include "comum/hostil_teste.h"
#include "transfer/cliente_ftp.h"

namespace {

TEST(ListagemSemFim, ParaNosLimitesComAviso) {
  const THostilTeste hostil;
  const struct {
    const char* pasta;
    const char* motivo;
  } casos[] = {{"curtas", "entradas; a listagem foi interrompida"},
               {"longas", "passou de 64 MB e foi interrompida"}};
  for (const auto& caso : casos) {
    TConfiguracaoSessaoFTP sessao;
    sessao.host = QStringLiteral("127.0.0.1");
    sessao.porta = hostil.portaSemFim;
    sessao.usuario = QStringLiteral("usuario");
    sessao.senha = QStringLiteral("senha");
    TClienteFTP cliente;
    cliente.conectar(sessao);
    cliente.mudarPasta(QLatin1String(caso.pasta));
    try {
      cliente.listar();
      ADD_FAILURE() << "a listagem sem fim terminou em " << caso.pasta;
    } catch (const EFTPErro& erro) {
      EXPECT_TRUE(erro.mensagem().contains(QLatin1String(caso.motivo))) << erro.what();
    }
  }
}

}  // namespace
