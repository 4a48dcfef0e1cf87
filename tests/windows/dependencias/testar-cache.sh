#!/usr/bin/env bash
# Tests the dependency cache of scripts/windows on small recipes of its own (bzip2's source, no
# compiler): a dependency is built once and then reused, a seed made with the printed command
# replaces the build, a known seed whose sha256 differs is refused, a recipe change reaches the
# hashes of what depends on it, and a recipe whose step fails leaves nothing marked ready.
#   testar-cache.sh PASTA   (PASTA: scratch folder, emptied first)
set -euo pipefail
[ $# -eq 1 ] || { echo "uso: testar-cache.sh PASTA" >&2; exit 2; }
raiz="$(cd "$(dirname "$0")/../../.." && pwd)"
pasta=$1
rm -rf "$pasta"
mkdir -p "$pasta/windows.d/receitas" "$pasta/sementes"
cp "$raiz/scripts/windows.d/mingw-dependencias.cmake" "$pasta/windows.d/"

cat >"$pasta/windows.d/receitas/base.sh" <<'EOF'
FONTE_PACOTE=bzip2
FONTE_VERSAO=1.0.8-5
construir() { install -D -m 644 "$FONTE/bzlib.h" "$PREFIXO/include/bzlib.h"; }
EOF
cat >"$pasta/windows.d/receitas/derivada.sh" <<'EOF'
FONTE_PACOTE=bzip2
FONTE_VERSAO=1.0.8-5
DEPENDE=(base)
construir() { install -D -m 644 "$(prefixo base)/include/bzlib.h" "$PREFIXO/copia.h"; }
EOF
cat >"$pasta/windows.d/receitas/falha.sh" <<'EOF'
FONTE_PACOTE=bzip2
FONTE_VERSAO=1.0.8-5
construir() {
  false
  touch "$PREFIXO/depois-da-falha"
}
EOF
: >"$pasta/windows.d/sementes-conhecidas.txt"

passaram=0
falharam=0
verificar() {
  local nome=$1
  shift
  if "$@"; then
    passaram=$((passaram + 1))
    echo "ok: $nome"
  else
    falharam=$((falharam + 1))
    echo "FALHOU: $nome"
  fi
}

# Runs scripts/windows' preparation with this folder's recipes, cache and seeds; prints its output.
preparar() {
  XDG_CACHE_HOME="$pasta/cache" TMK_SEMENTES_WINDOWS="$pasta/sementes" bash -c '
    set -euo pipefail
    RAIZ=$1 WINDOWS_D=$2
    falhar() { echo "scripts/windows: $*" >&2; exit 1; }
    como_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
    source "$RAIZ/scripts/windows.d/apt.sh"
    source "$RAIZ/scripts/windows.d/dependencias.sh"
    shift 2
    DEPENDENCIAS=("$@")
    preparar_dependencias
  ' preparar "$raiz" "$pasta/windows.d" "$@" 2>&1
}

# The origin column of NAME's line in OUTPUT.
origem() { awk -v nome="$1" '$1 == nome && length($2) == 16 { print $3 }' <<<"$2"; }
hash_de() { awk -v nome="$1" '$1 == nome && length($2) == 16 { print $2 }' <<<"$2"; }
igual() { [ "$1" = "$2" ] || { echo "  '$1' != '$2'" >&2; return 1; }; }
diferente() { [ "$1" != "$2" ]; }

primeira="$(preparar base derivada)"
verificar "cache vazio: as duas compiladas" \
  igual "$(origem base "$primeira") $(origem derivada "$primeira")" "compilada compilada"
hash_base="$(hash_de base "$primeira")"
hash_derivada="$(hash_de derivada "$primeira")"
verificar "a derivada foi feita com a base" \
  test -f "$pasta/cache/ftptamaskel/windows/derivada-$hash_derivada/copia.h"

segunda="$(preparar base derivada)"
verificar "segunda vez: as duas do cache" \
  igual "$(origem base "$segunda") $(origem derivada "$segunda")" "cache cache"

# The seed, made with the command printed for it, then an empty cache.
comando="$(grep -F "cJf base-$hash_base.tar.xz" <<<"$segunda" | sed 's/^ *//')"
(cd "$pasta/sementes" && eval "$comando")
rm -rf "$pasta/cache/ftptamaskel/windows/base-$hash_base"
terceira="$(preparar base derivada)"
verificar "sem cache, com a semente: a base vem da semente" igual "$(origem base "$terceira")" semente
verificar "a semente trouxe os arquivos" \
  test -f "$pasta/cache/ftptamaskel/windows/base-$hash_base/include/bzlib.h"

# A known seed under another name is taken only when its sha256 is the listed one.
rm -rf "$pasta/cache/ftptamaskel/windows/base-$hash_base"
mv "$pasta/sementes/base-$hash_base.tar.xz" "$pasta/sementes/base-antiga.tar.xz"
echo "base $hash_base base-antiga.tar.xz $(printf '0%.0s' {1..64}) base-$hash_base" \
  >"$pasta/windows.d/sementes-conhecidas.txt"
quarta="$(preparar base)"
verificar "semente conhecida com outro sha256: recusada e compilada" \
  igual "$(origem base "$quarta")" compilada
verificar "a recusa é dita" grep -q "não confere" <<<"$quarta"
rm -rf "$pasta/cache/ftptamaskel/windows/base-$hash_base"
echo "base $hash_base base-antiga.tar.xz $(sha256sum "$pasta/sementes/base-antiga.tar.xz" | cut -d' ' -f1) base-$hash_base" \
  >"$pasta/windows.d/sementes-conhecidas.txt"
quinta="$(preparar base)"
verificar "semente conhecida com o sha256 certo: aceita" igual "$(origem base "$quinta")" semente

# A change to the base's recipe gives both a new hash.
echo "# outra receita" >>"$pasta/windows.d/receitas/base.sh"
sexta="$(preparar base derivada)"
verificar "receita da base mudou: hash novo" diferente "$(hash_de base "$sexta")" "$hash_base"
verificar "e a derivada também" diferente "$(hash_de derivada "$sexta")" "$hash_derivada"

if falha="$(preparar falha)"; then falhou_bem=0; else falhou_bem=1; fi
pasta_falha="$pasta/cache/ftptamaskel/windows/$(grep -o 'falha-[0-9a-f]\{16\}' <<<"$falha" | head -1)"
verificar "um passo que falha faz a compilação falhar" test "$falhou_bem" -eq 1
verificar "e nada fica pronto nem segue o passo" \
  test "$pasta_falha" != "$pasta/cache/ftptamaskel/windows/" -a ! -e "$pasta_falha/.pronta" -a \
  ! -e "$pasta_falha/depois-da-falha"

echo "$passaram passed, $falharam failed"
[ "$falharam" -eq 0 ]
