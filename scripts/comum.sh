# Shared by scripts/run and scripts/test: installs what is missing and builds.
# shellcheck shell=bash

RAIZ="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
COMPILACAO="${TMK_COMPILACAO:-$RAIZ/build}"

# Without a desktop session Qt complains at every start that XDG_RUNTIME_DIR is not set: the
# programs and tests started from here get a private one in the build folder.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  XDG_RUNTIME_DIR="$COMPILACAO/runtime"
  install -d -m 700 "$XDG_RUNTIME_DIR"
  export XDG_RUNTIME_DIR
fi

# Debian packages the build, the program and the tests need.
PACOTES=(
  cmake g++ make ccache pkg-config clang-format clang-tidy libarchive-dev libzip-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n
  googletest libgtest-dev libgmock-dev
  firebird3.0-server firebird3.0-utils libfbclient2 libqt6sql6-ibase libqt6sql6-odbc
  libcurl4-openssl-dev libssl-dev openssl python3-pyftpdlib python3-openssl python3-aiosmtpd
  xvfb xauth x11-utils imagemagick fonts-dejavu-core
  g++-mingw-w64-x86-64-posix wine64 doctest-dev
  curl p7zip-full vsftpd libpam-pwdfile clang iproute2
  dpkg-dev file librsvg2-bin desktop-file-utils appstream
)

como_root() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

# Installs the Debian packages named that are missing.
instalar_pacotes() {
  local faltam=() pacote
  for pacote in "$@"; do
    dpkg-query -W -f='${Status}' "$pacote" 2>/dev/null | grep -q 'install ok installed' ||
      faltam+=("$pacote")
  done
  [ ${#faltam[@]} -eq 0 ] && return 0
  echo "Instalando pacotes: ${faltam[*]}"
  como_root apt-get update -q
  como_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${faltam[@]}"
}

instalar_dependencias() { instalar_pacotes "${PACOTES[@]}"; }

# Objects are kept by ccache under the user's cache, keyed with paths relative to the checkout:
# another clone of the same sources on this machine (CI's) compiles only what differs.
export CCACHE_BASEDIR="$RAIZ" CCACHE_NOHASHDIR=1
readonly LANCADOR_CCACHE=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# Configures and builds into PASTA, with any further cmake arguments.
compilar_em() {
  local pasta=$1
  shift
  cmake -S "$RAIZ" -B "$pasta" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTMK_WERROR=ON \
    "${LANCADOR_CCACHE[@]}" "$@"
  cmake --build "$pasta" -j "$(nproc)"
}

compilar() { compilar_em "$COMPILACAO" "$@"; }
