# OpenSSL, shared, for curl (one TLS code for FTP, SMTP and HTTPS on both systems).
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=openssl
FONTE_VERSAO=3.0.20-1~deb12u2

# Where OpenSSL looks for its configuration, engines and providers at run time. These are built
# in, and by default they are the build's own folders, which on Windows are paths any user may
# create (C:\root\...): every program using the library would load configuration and code from
# there. Under Program Files only administrators can write. Configure takes a path with a drive
# letter for a relative one, so they are given to make.
PASTA_WINDOWS_OPENSSL="C:/Program Files/Tamaskel/FTPTamaskel/openssl"

construir() {
  perl "$FONTE/Configure" mingw64 --cross-compile-prefix="$ALVO-" CC=gcc-posix CXX=g++-posix \
    --prefix="$PREFIXO" --libdir=lib shared no-tests
  make -j"$TAREFAS" OPENSSLDIR="$PASTA_WINDOWS_OPENSSL" \
    ENGINESDIR="$PASTA_WINDOWS_OPENSSL/engines-3" MODULESDIR="$PASTA_WINDOWS_OPENSSL/ossl-modules"
  # Installs the engines and providers into the cache (the program needs none of them); the
  # paths built into the libraries stay those above.
  make install_sw
  if grep -qaF "$PREFIXO" "$PREFIXO/bin/libcrypto-3-x64.dll"; then
    echo "libcrypto guarda um caminho da compilação ($PREFIXO)" >&2
    return 1
  fi
}
