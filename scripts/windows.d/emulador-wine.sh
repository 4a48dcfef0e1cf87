#!/usr/bin/env bash
# CMAKE_CROSSCOMPILING_EMULATOR for the dependencies' configure checks that run a test program:
# runs it under Wine in a build prefix of its own (WINEPATH from the caller finds its DLLs).
set -euo pipefail
raiz="$(cd "$(dirname "$0")/../.." && pwd)"
prefixo="${XDG_CACHE_HOME:-$HOME/.cache}/ftptamaskel/windows/prefixo-wine"
exec bash "$raiz/tests/windows/wine.sh" /usr/lib/wine/wine64 "$prefixo" "$@"
