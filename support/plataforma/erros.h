#pragma once

#include <stdexcept>
#include <string>

// A failure of the operating system, its message in UTF-8; the Qt-facing classes turn it into
// the library's own exception.
class EPlataforma : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An operation that exists only on Windows, asked for on another system.
class ENaoSuportado : public EPlataforma {
 public:
  explicit ENaoSuportado(const std::string& operacao)
      : EPlataforma(operacao + ": não suportado neste sistema") {}
};
