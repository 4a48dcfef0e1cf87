# Debian packages for the Windows build, and the source entries that `apt-get source` needs.
# shellcheck shell=bash

# What the cross build, its tests and the installer need on the build machine.
PACOTES_WINDOWS=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev libz-mingw-w64
  cmake ninja-build make perl tcl dpkg-dev xz-utils
  qt6-base-dev qt6-base-dev-tools firebird-dev
  nsis wine64 fonts-dejavu-core
  p7zip-full zip openssl python3-pyftpdlib python3-openssl librsvg2-bin icoutils
  googletest ccache
)

# Adds a deb-src entry beside each of this release's deb entries that has none, in both the
# one-line (sources.list) and the deb822 (*.sources) forms, and refreshes the package lists when it
# did. Each change is made once: a second run finds the entries there.
acrescentar_deb_src() {
  local versao arquivos=() arquivo novo mudou=0
  versao="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  [ -f /etc/apt/sources.list ] && arquivos+=(/etc/apt/sources.list)
  for arquivo in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$arquivo" ] && arquivos+=("$arquivo")
  done
  for arquivo in "${arquivos[@]}"; do
    novo="$(mktemp)"
    case "$arquivo" in
      *.sources) awk -v versao="$versao" -f "$WINDOWS_D/deb-src-822.awk" "$arquivo" >"$novo" ;;
      *) awk -v versao="$versao" -f "$WINDOWS_D/deb-src-linha.awk" "$arquivo" "$arquivo" >"$novo" ;;
    esac
    if cmp -s "$arquivo" "$novo"; then
      rm -f "$novo"
    else
      como_root install -m 644 "$novo" "$arquivo"
      rm -f "$novo"
      echo "Entrada deb-src acrescentada em $arquivo"
      mudou=1
    fi
  done
  if ! grep -qsE "^([[:space:]]*deb-src[[:space:]]|Types:.*[[:space:]]deb-src)" "${arquivos[@]}"; then
    falhar "nenhuma entrada deb de '$versao' para acrescentar deb-src (veja /etc/apt/sources.list*)"
  fi
  if [ "$mudou" -eq 1 ]; then
    como_root apt-get update -q
  fi
}

instalar_pacotes_windows() {
  instalar_pacotes "${PACOTES_WINDOWS[@]}"
  acrescentar_deb_src
}

# Installed version of a Debian package, or a failure naming it. The versions are read once.
declare -A VERSOES_INSTALADAS=()
versao_instalada() {
  local pacote versao estado
  if [ ${#VERSOES_INSTALADAS[@]} -eq 0 ]; then
    while read -r pacote versao estado; do
      [ "$estado" = installed ] && VERSOES_INSTALADAS[${pacote%%:*}]=$versao
    done < <(dpkg-query -W -f='${Package} ${Version} ${db:Status-Status}\n')
  fi
  [ -n "${VERSOES_INSTALADAS[$1]:-}" ] || falhar "pacote $1 não instalado"
  echo "${VERSOES_INSTALADAS[$1]}"
}
