#pragma once

#include "support/excecoes.h"

// A failure of the network plumbing itself (libcurl start-up, the TLS trust), before any
// protocol of the layers above spoke.
class ERede : public Exception {
 public:
  using Exception::Exception;
};
