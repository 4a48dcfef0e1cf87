#pragma once

// libcurl's global set-up, once per process; raises ERede when it fails.
void IniciarLibcurl();
