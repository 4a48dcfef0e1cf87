# The Windows dependencies: each built once from its recipe (scripts/windows.d/receitas/NAME.sh)
# into a cache folder named by a hash of that recipe, or unpacked from a seed tarball made from
# such a folder.
# shellcheck shell=bash disable=SC2034  # TAREFAS, ALVO and SYSROOT_MINGW serve the recipes

CACHE_WINDOWS="${XDG_CACHE_HOME:-$HOME/.cache}/ftptamaskel/windows"
FONTES_WINDOWS="$CACHE_WINDOWS/fontes"
OBRAS_WINDOWS="$CACHE_WINDOWS/obra"
# Seeds beside the checkout; for a local clone made elsewhere (a CI clone in /tmp), beside the
# checkout it was cloned from.
sementes_padrao() {
  local origem
  origem="$(git -C "$RAIZ" config --get remote.origin.url 2>/dev/null || true)"
  if [ ! -d "$RAIZ/../shared/windows" ] && [ -d "$origem/../shared/windows" ]; then
    echo "$origem/../shared/windows"
  else
    echo "$RAIZ/../shared/windows"
  fi
}
SEMENTES_WINDOWS="${TMK_SEMENTES_WINDOWS:-$(sementes_padrao)}"
TAREFAS="${TMK_TAREFAS:-$(nproc)}"
ALVO=x86_64-w64-mingw32
SYSROOT_MINGW="/usr/$ALVO"

# In build order: each one's own dependencies come before it.
DEPENDENCIAS=(zlib sqlite openssl curl xz bzip2 libarchive libzip qt qsqlibase qsqlodbc)

# The compilers and the MinGW runtime every built dependency is made with.
TOOLCHAIN_MINGW=(
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev
)

declare -A HASH=()

# Loads a recipe's variables and its construir function into the current shell. A recipe sets
# FONTE_PACOTE and FONTE_VERSAO (the Debian source package) and may set DEPENDE (recipes it is
# built against), PATCHES and ARQUIVOS (files under scripts/windows.d it uses), FERRAMENTAS (Debian
# packages it reads at build time) and SISTEMA (Debian packages that are the dependency itself:
# nothing is built then).
carregar_receita() {
  local arquivo="$WINDOWS_D/receitas/$1.sh"
  [ -f "$arquivo" ] || falhar "receita desconhecida: $1"
  FONTE_PACOTE="" FONTE_VERSAO="" DEPENDE=() PATCHES=() ARQUIVOS=() FERRAMENTAS=() SISTEMA=()
  unset -f construir
  # shellcheck source=/dev/null
  source "$arquivo"
}

resumo_sha256() { sha256sum "$1" | cut -d' ' -f1; }

# What the hash of recipe NAME covers: the recipe itself, the files it uses, the versions of what it
# is built with, and the hashes of the dependencies it is built against.
# Each value is read into a variable first: a failure inside an echo's argument would go unseen.
texto_receita() {
  local nome=$1 item valor
  (
    carregar_receita "$nome"
    valor="$(resumo_sha256 "$WINDOWS_D/receitas/$nome.sh")"
    echo "receita $nome $valor"
    for item in "${PATCHES[@]}" "${ARQUIVOS[@]}"; do
      valor="$(resumo_sha256 "$WINDOWS_D/$item")"
      echo "arquivo $item $valor"
    done
    if [ ${#SISTEMA[@]} -eq 0 ]; then
      echo "fonte $FONTE_PACOTE=$FONTE_VERSAO"
      valor="$(resumo_sha256 "$WINDOWS_D/mingw-dependencias.cmake")"
      echo "toolchain $valor"
      for item in "${TOOLCHAIN_MINGW[@]}"; do
        valor="$(versao_instalada "$item")"
        echo "ferramenta $item=$valor"
      done
    fi
    for item in "${FERRAMENTAS[@]}" "${SISTEMA[@]}"; do
      valor="$(versao_instalada "$item")"
      echo "pacote $item=$valor"
    done
    for item in "${DEPENDE[@]}"; do
      [ -n "${HASH[$item]:-}" ] || falhar "$nome depende de $item, que vem depois dele na ordem"
      echo "depende $item-${HASH[$item]}"
    done
  )
}

calcular_hashes() {
  local nome
  # Reads the installed versions here once, not in each recipe's subshell.
  versao_instalada dpkg >/dev/null
  for nome in "${DEPENDENCIAS[@]}"; do
    HASH[$nome]="$(texto_receita "$nome" | sha256sum | cut -c1-16)"
  done
}

eh_do_sistema() { (carregar_receita "$1" && [ ${#SISTEMA[@]} -gt 0 ]); }

# The folder a dependency's files are in: the cache folder, or the MinGW sysroot for Debian's own.
pasta_dependencia() {
  if eh_do_sistema "$1"; then
    echo "$SYSROOT_MINGW"
  else
    echo "$CACHE_WINDOWS/$1-${HASH[$1]}"
  fi
}

# Downloads a source package once into the sources cache and unpacks it (Debian's patches applied)
# into DESTINO. apt checked the files against the signed package index.
desempacotar_fonte() {
  local pacote=$1 versao=$2 destino=$3
  local guardada="$FONTES_WINDOWS/${pacote}_$versao" temporaria
  if [ ! -d "$guardada" ]; then
    mkdir -p "$FONTES_WINDOWS"
    temporaria="$(mktemp -d "$FONTES_WINDOWS/.baixando.XXXXXX")"
    # As root, apt downloads as its own unprivileged user when that user may write the folder.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then chown _apt "$temporaria"; fi
    # One package a call: a failed call leaves the others of the same call half done.
    if ! (cd "$temporaria" && apt-get source --download-only -q "$pacote=$versao") \
      >"$temporaria.log" 2>&1; then
      cat "$temporaria.log" >&2
      falhar "apt-get source $pacote=$versao falhou (a versão está no índice? veja apt-cache showsrc $pacote)"
    fi
    rm -f "$temporaria.log"
    [ "$(id -u)" -eq 0 ] && chown -R root: "$temporaria"
    mv "$temporaria" "$guardada"
  fi
  dpkg-source --no-check -x "$guardada/${pacote}_${versao#*:}.dsc" "$destino" >"$destino.log" 2>&1 ||
    { cat "$destino.log" >&2; falhar "dpkg-source não desempacotou $pacote $versao"; }
  rm -f "$destino.log"
}

# The newest seed tarball for NAME-HASH: SEMENTES/NAME-HASH.tar.xz, or a known seed listed in
# sementes-conhecidas.txt whose sha256 matches. Prints "tarball top-folder".
achar_semente() {
  local nome=$1 hash=$2 arquivo n h tarball sha pasta
  arquivo="$SEMENTES_WINDOWS/$nome-$hash.tar.xz"
  if [ -f "$arquivo" ]; then
    echo "$arquivo $nome-$hash"
    return 0
  fi
  while read -r n h tarball sha pasta; do
    if [ "$n" != "$nome" ] || [ "$h" != "$hash" ] || [ ! -f "$SEMENTES_WINDOWS/$tarball" ]; then
      continue
    fi
    if [ "$(resumo_sha256 "$SEMENTES_WINDOWS/$tarball")" = "$sha" ]; then
      echo "$SEMENTES_WINDOWS/$tarball $pasta"
      return 0
    fi
    echo "  $tarball não confere com o sha256 esperado: ignorada" >&2
  done < <(grep -v '^#' "$WINDOWS_D/sementes-conhecidas.txt")
  return 1
}

desempacotar_semente() {
  local nome=$1 tarball=$2 topo=$3 destino temporaria
  destino="$(pasta_dependencia "$nome")"
  temporaria="$OBRAS_WINDOWS/semente-$nome"
  rm -rf "$temporaria" "$destino"
  mkdir -p "$temporaria"
  tar -xJf "$tarball" -C "$temporaria"
  [ -d "$temporaria/$topo" ] || falhar "$tarball não tem a pasta $topo"
  mv "$temporaria/$topo" "$destino"
  rmdir "$temporaria"
  texto_receita "$nome" >"$destino/.receita"
  basename "$tarball" >"$destino/.semente"
  touch "$destino/.pronta"
}

# Builds one dependency in a work folder of its own; the result counts only once .pronta is written.
construir_dependencia() {
  local nome=$1 destino obra registro item prefixos=()
  destino="$(pasta_dependencia "$nome")"
  obra="$OBRAS_WINDOWS/$nome-${HASH[$nome]}"
  registro="$obra/registro.log"
  rm -rf "$obra" "$destino"
  mkdir -p "$obra/compilacao"
  carregar_receita "$nome"
  desempacotar_fonte "$FONTE_PACOTE" "$FONTE_VERSAO" "$obra/fonte"
  for item in "${PATCHES[@]}"; do
    patch -d "$obra/fonte" -p1 --forward --quiet <"$WINDOWS_D/$item" ||
      falhar "o patch $item não se aplica a $FONTE_PACOTE $FONTE_VERSAO"
  done
  for item in "${DEPENDE[@]}"; do prefixos+=("$(pasta_dependencia "$item")"); done
  {
    echo "set(TMK_PREFIXOS \"$(IFS=';' && echo "${prefixos[*]}")\")"
    echo "include(\"$WINDOWS_D/mingw-dependencias.cmake\")"
  } >"$obra/toolchain.cmake"
  # Started on its own and waited for: inside an `if` or `||` bash would ignore set -e in the
  # recipe, and a failed step could be followed by steps that succeed.
  (
    set -euo pipefail
    cd "$obra/compilacao"
    FONTE="$obra/fonte" PREFIXO="$destino" TOOLCHAIN="$obra/toolchain.cmake" construir
  ) >"$registro" 2>&1 &
  if ! wait $!; then
    tail -n 40 "$registro" >&2
    falhar "a compilação de $nome falhou; registro completo em $registro"
  fi
  texto_receita "$nome" >"$destino/.receita"
  touch "$destino/.pronta"
  rm -rf "$obra"
}

# Prefix of an already prepared dependency, for the recipes.
prefixo() { pasta_dependencia "$1"; }

# Sets variable $1 to the CPU seconds (user + system) of this shell's finished children, from the
# second line of `times`, which must run here and not in a command substitution's subshell.
ler_cpu_filhos() {
  times >"$CACHE_WINDOWS/.tempos"
  printf -v "$1" '%s' "$(sed -n 2p "$CACHE_WINDOWS/.tempos" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); total += p[1] * 60 + p[2] }
    printf "%.0f", total
  }')"
}

agora() { date +%s.%N; }
decorridos() { awk -v a="$1" -v b="$(agora)" 'BEGIN { printf "%.0f", b - a }'; }

# A failed build leaves its work folder for a look at its log until the next run, which drops the
# work folders of recipes other than the current ones.
limpar_obras_antigas() {
  local obra nome atuais=" "
  for nome in "${DEPENDENCIAS[@]}"; do atuais+="$nome-${HASH[$nome]} "; done
  for obra in "$OBRAS_WINDOWS"/*; do
    [ -d "$obra" ] || continue
    [[ "$atuais" == *" $(basename "$obra") "* ]] || rm -rf "$obra"
  done
}

# Where a dependency comes from now: "Debian", "cache", "semente TARBALL PASTA" or "compilar".
origem_dependencia() {
  local nome=$1 semente
  if eh_do_sistema "$nome"; then
    echo Debian
  elif [ -f "$(pasta_dependencia "$nome")/.pronta" ]; then
    echo cache
  elif semente="$(achar_semente "$nome" "${HASH[$nome]}")"; then
    echo "semente $semente"
  else
    echo compilar
  fi
}

# The dependencies that neither the cache nor a seed holds, one a line: each would be built from
# its source (Qt alone takes most of the 47 min of a cold build on two cores).
dependencias_a_compilar() {
  local nome
  calcular_hashes
  for nome in "${DEPENDENCIAS[@]}"; do
    [ "$(origem_dependencia "$nome")" != compilar ] || echo "$nome"
  done
}

# Prepares every dependency (cache, seed or build), printing for each its hash, where it came from
# and the time it took, then how to turn the built ones into seeds.
preparar_dependencias() {
  local nome inicio cpu cpu_fim origem semente tempo total
  total="$(agora)"
  calcular_hashes
  mkdir -p "$CACHE_WINDOWS"
  # One run at a time builds into the cache.
  exec 9>"$CACHE_WINDOWS/.trava"
  if ! flock -n 9; then
    echo "Esperando outra execução que prepara as dependências..."
    flock 9
  fi
  limpar_obras_antigas
  printf '%-11s %-17s %-10s %s\n' dependência hash origem "tempo (relógio / CPU)"
  for nome in "${DEPENDENCIAS[@]}"; do
    inicio="$(agora)"
    ler_cpu_filhos cpu
    read -r origem semente <<<"$(origem_dependencia "$nome")"
    case "$origem" in
      semente)
        # shellcheck disable=SC2086  # two words: tarball and top folder
        desempacotar_semente "$nome" $semente
        ;;
      compilar)
        echo "  $nome: nenhuma semente $nome-${HASH[$nome]}.tar.xz em $SEMENTES_WINDOWS; compilando"
        construir_dependencia "$nome"
        origem="compilada"
        ;;
    esac
    ler_cpu_filhos cpu_fim
    tempo="$(decorridos "$inicio") s / $((cpu_fim - cpu)) s"
    printf '%-11s %-17s %-10s %s\n' "$nome" "${HASH[$nome]}" "$origem" "$tempo"
  done
  # The Wine prefix that libarchive's configure check ran in is large, and quick to make again.
  rm -rf "$CACHE_WINDOWS/prefixo-wine"
  echo "Cache: $CACHE_WINDOWS ($(du -sh --exclude=fontes --exclude=obra "$CACHE_WINDOWS" | cut -f1))"
  echo "Sementes (tarballs para $SEMENTES_WINDOWS ou \$TMK_SEMENTES_WINDOWS):"
  for nome in "${DEPENDENCIAS[@]}"; do
    eh_do_sistema "$nome" && continue
    echo "  tar -C '$CACHE_WINDOWS' -cJf $nome-${HASH[$nome]}.tar.xz $nome-${HASH[$nome]}"
  done
  echo "Dependências prontas em $(decorridos "$total") s"
}
