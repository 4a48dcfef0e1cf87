# libarchive, for listing and extracting zip and 7z archives (zlib, bzip2 and LZMA coders;
# Windows' CNG for encrypted zip entries).
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=libarchive
FONTE_VERSAO=3.6.2-1+deb12u5
DEPENDE=(zlib xz bzip2)
# CMakeLists looks for Bcrypt.h and links Bcrypt, which a case-sensitive system never finds, and
# then quietly leaves CNG out.
PATCHES=(patches/libarchive-3.6.2-bcrypt-case.patch)
ARQUIVOS=(emulador-wine.sh)

construir() {
  # One configure check runs a test program: under Wine, with zlib1.dll on its path.
  export WINEPATH="Z:${SYSROOT_MINGW//\//\\}\\lib"
  cmake -S "$FONTE" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DCMAKE_CROSSCOMPILING_EMULATOR="$WINDOWS_D/emulador-wine.sh" \
    -DENABLE_TEST=OFF -DENABLE_TAR=OFF -DENABLE_CPIO=OFF -DENABLE_CAT=OFF \
    -DENABLE_ZLIB=ON -DENABLE_LZMA=ON -DENABLE_BZip2=ON -DENABLE_CNG=ON \
    -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF -DENABLE_LIBB2=OFF \
    -DENABLE_LZ4=OFF -DENABLE_LZO=OFF -DENABLE_ZSTD=OFF -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF \
    -DENABLE_PCREPOSIX=OFF -DENABLE_LIBGCC=OFF -DENABLE_ICONV=OFF -DENABLE_ACL=OFF \
    -DENABLE_XATTR=OFF -DENABLE_WERROR=OFF -DPOSIX_REGEX_LIB=NONE
  # A missing library only turns a feature off: make sure none went missing.
  local cabecalho
  for cabecalho in ZLIB_H BZLIB_H LZMA_H BCRYPT_H; do
    grep -q "^#define HAVE_$cabecalho 1" config.h || { echo "sem HAVE_$cabecalho" >&2; return 1; }
  done
  cmake --build . --parallel "$TAREFAS"
  cmake --install .
}
