#include <gtest/gtest.h>

#include "net/endereco_servidor.h"

namespace {

TEST(EnderecoServidor, HostEPortaOuOPadrao) {
  const struct {
    const char* valor;
    const char* host;
    int porta;
  } casos[] = {
      {"ftp.exemplo", "ftp.exemplo", 21},
      {" ftp.exemplo:2121 ", "ftp.exemplo", 2121},
      {"[::1]:990", "::1", 990},
      {"127.0.0.1", "127.0.0.1", 21},
      {"", "", 21},
      {"ftp.exemplo:porta", "", 21},
  };
  for (const auto& caso : casos) {
    const TEnderecoServidor endereco = EnderecoServidor(QString::fromUtf8(caso.valor), 21);
    EXPECT_EQ(endereco.host, QString::fromUtf8(caso.host)) << caso.valor;
    EXPECT_EQ(endereco.porta, caso.porta) << caso.valor;
  }
}

}  // namespace
