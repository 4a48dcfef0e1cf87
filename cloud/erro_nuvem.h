#pragma once

#include "support/excecoes.h"

// A drive's failure, for the user to read: the service's own reason, never a token or secret.
class ENuvem : public EUserException {
 public:
  using EUserException::EUserException;
};
