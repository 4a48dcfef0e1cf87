/*
 * Gives the Windows-only operations their form on other systems: each one throws ENaoSuportado
 * with an operation label, so a caller that reaches one off Windows gets an exception rather than
 * a false or empty answer. No service handle is ever made, so the deleter does nothing. The
 * signatures match the Windows form, so calling code compiles on both kinds of system and must
 * keep such calls from running here itself.
 */
#ifndef _WIN32

#include "support/plataforma/windows_apenas.h"

#include "support/plataforma/erros.h"

namespace plataforma {

// No service handle is ever opened here.
void TFecharServico::operator()(void* /*alca*/) const {}

TAlcaServico abrirServico(const std::string& /*maquina*/, const std::string& /*servico*/) {
  throw ENaoSuportado("GetServiceHandle");
}

bool iniciarServico(const std::string& /*maquina*/, const std::string& /*servico*/) {
  throw ENaoSuportado("serviceStart");
}

bool pararServico(const std::string& /*maquina*/, const std::string& /*servico*/) {
  throw ENaoSuportado("serviceStop");
}

std::optional<std::vector<std::string>> listarServicos(const std::string& /*maquina*/,
                                                       std::uint32_t /*tipo*/,
                                                       std::uint32_t /*estado*/) {
  throw ENaoSuportado("GetServiceList");
}

bool existeServico(const std::string& /*servico*/) {
  throw ENaoSuportado("findService");
}

void gravarDescricaoServico(const std::string& /*servico*/, const std::string& /*descricao*/) {
  throw ENaoSuportado("setServiceDescription");
}

std::string lerDescricaoServico(const std::string& /*servico*/) {
  throw ENaoSuportado("getServiceDescription");
}

bool definirVariavelGlobal(const std::string& /*nome*/, const std::string& /*valor*/) {
  throw ENaoSuportado("SetGlobalEnvironment");
}

bool sairDoWindows(std::uint32_t /*flags*/) {
  throw ENaoSuportado("winExit");
}

bool midiaNoDrive(char /*letra*/) {
  throw ENaoSuportado("disqueteNoDrive");
}

bool janelaAberta(const std::string& /*classe*/, const std::string& /*titulo*/) {
  throw ENaoSuportado("exeAberto");
}

// Also throws, so no TFalhaDll is ever returned here, not even one with naoEncontrada set.
std::optional<TFalhaDll> carregarDll(const std::string& /*nome*/,
                                     const std::vector<std::string>& /*pastas*/) {
  throw ENaoSuportado("carregarDll");
}

std::vector<std::string> pastasInstanciaFirebird() {
  throw ENaoSuportado("pastasInstanciaFirebird");
}

}  // namespace plataforma

#endif
