#pragma once

#include <curl/curl.h>

// libcurl's global set-up, once per process; raises ERede when it fails.
void IniciarLibcurl();

// Whether libcurl's failure is the network's on the way (refused, cut, timed out, a data
// connection that never came): the same request later may go through.
bool FalhaPassageira(CURLcode codigo);
