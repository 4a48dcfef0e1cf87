# liblzma, for the LZMA and LZMA2 coders of 7z archives (most 7z headers are LZMA-compressed)
# and xz streams.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=xz-utils
FONTE_VERSAO=5.4.1-1+deb12u2

construir() {
  cmake -S "$FONTE" -B . -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DBUILD_SHARED_LIBS=ON -DBUILD_TESTING=OFF
  cmake --build . --parallel "$TAREFAS"
  cmake --install .
}
