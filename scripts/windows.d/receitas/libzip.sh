# libzip, for reading a zip's central directory (zlib, bzip2 and LZMA; Windows' own crypto).
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=libzip
FONTE_VERSAO=1.7.3-1
DEPENDE=(zlib xz bzip2)

construir() {
  cmake -S "$FONTE" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DBUILD_SHARED_LIBS=ON -DENABLE_BZIP2=ON -DENABLE_LZMA=ON \
    -DENABLE_WINDOWS_CRYPTO=ON -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
    -DENABLE_OPENSSL=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
  cmake --build . --parallel "$TAREFAS"
  cmake --install .
}
