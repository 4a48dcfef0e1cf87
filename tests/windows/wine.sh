#!/usr/bin/env bash
# Runs a Windows test program under Wine in a private prefix, bounded in time, and leaves no
# Wine process behind. Usage: wine.sh <wine64 loader> <prefix folder> <program.exe> [args]
set -euo pipefail
wine=$1
export WINEPREFIX=$2
shift 2
export WINEDEBUG=-all
# No Mono or Gecko installer dialogs while the prefix is made.
export WINEDLLOVERRIDES="mscoree,mshtml="
servidor="$(dirname "$wine")/wineserver"
trap '"$servidor" -k 2>/dev/null || true' EXIT

if [ ! -f "$WINEPREFIX/.tmk_pronto" ]; then
  rm -rf "$WINEPREFIX"
  timeout 240 "$wine" wineboot --init </dev/null
  registro="$(cd "$(dirname "$0")" && pwd)/wine.reg"
  timeout 60 "$wine" regedit /S "Z:${registro//\//\\}" </dev/null
  timeout 60 "$servidor" -w
  touch "$WINEPREFIX/.tmk_pronto"
fi
timeout 180 "$wine" "$@" </dev/null
