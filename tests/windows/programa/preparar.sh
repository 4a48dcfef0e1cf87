#!/usr/bin/env bash
# Puts beside Windows test programs what the installed program has beside it: the DLLs and the Qt
# plugin folders of the program folder that scripts/windows collected (hard links: they are never
# written), and a copy of the sample deployment file (tests may rewrite it).
#   preparar.sh PROGRAMA DEPLOY PASTA...                 each PASTA already holds its program
#   preparar.sh PROGRAMA DEPLOY PASTA TESTE.exe DLL...   PASTA made afresh with the test program
#                                                        and the given DLLs
set -euo pipefail
[ $# -ge 3 ] || { echo "uso: preparar.sh PROGRAMA DEPLOY PASTA... | PASTA TESTE.exe DLL..." >&2; exit 2; }
programa=$1
deploy=$2
shift 2
[ -f "$programa/FTPTamaskel.exe" ] ||
  { echo "preparar.sh: $programa não tem o programa coletado; rode scripts/windows" >&2; exit 1; }

ao_lado_do_programa() {
  local pasta=$1 relativo
  while IFS= read -r relativo; do
    mkdir -p "$pasta/$(dirname "$relativo")"
    ln -f "$programa/$relativo" "$pasta/$relativo"
  done < <(cd "$programa" && find . -type f -iname '*.dll' -printf '%P\n')
  install -m 644 "$deploy" "$pasta/FTPTamaskel.deploy"
}

if [ $# -ge 2 ] && [[ "$2" == *.exe ]]; then
  # A folder of its own for one test program and extra DLLs (the stand-in Firebird client).
  pasta=$1
  shift
  rm -rf "$pasta"
  mkdir -p "$pasta"
  for arquivo in "$@"; do ln -f "$arquivo" "$pasta/"; done
  ao_lado_do_programa "$pasta"
  exit 0
fi
for pasta in "$@"; do
  ao_lado_do_programa "$pasta"
done
