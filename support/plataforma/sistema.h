#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

// Facts about this machine and its network, without Qt: texts are UTF-8.
namespace plataforma {

// The variable of the process environment; empty when it is not set.
std::optional<std::string> variavelAmbiente(const std::string& nome);
// The machine's own name.
std::string nomeComputador();
// The first IPv4 address of an interface that is up and not loopback; empty when there is none.
std::string enderecoIpLocal();
// Whether the system reports a network connection (Windows' connected state; elsewhere an
// interface that is up with an address other than loopback).
bool conectadoARede();
// Whether the processor is x64, whatever this program was built for.
bool computador64Bits();
// Whether a TCP connection to the dotted IPv4 address opens within the limit; no name is
// resolved, and text that is not such an address is false.
bool portaTcpAberta(const std::string& enderecoIpv4, std::uint16_t porta,
                    std::chrono::milliseconds limite);

}  // namespace plataforma
