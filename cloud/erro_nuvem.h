#pragma once

#include "storage/armazenamento_remoto.h"

// A drive's failure, for the user to read: the service's own reason, never a token or secret.
// The window shows it in a box, as the user's errors are shown.
class ENuvem : public EArmazenamento {
 public:
  using EArmazenamento::EArmazenamento;
};
