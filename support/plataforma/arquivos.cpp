/*
 * Builds the temporary name by appending ".tmk-" and two random_device values, written in hex, to
 * the path.
 */
#include "support/plataforma/arquivos.h"

#include <cstdio>
#include <random>

namespace plataforma {

std::string nomeTemporarioAoLado(const std::string& caminho) {
  std::random_device aleatorio;
  char sufixo[24];
  std::snprintf(sufixo, sizeof sufixo, ".tmk-%08x%08x", aleatorio(), aleatorio());
  return caminho + sufixo;
}

}  // namespace plataforma
