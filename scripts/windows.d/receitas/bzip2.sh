# libbz2, static, for the BZip2 coder of zip and 7z archives; linked into libarchive and libzip.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=bzip2
FONTE_VERSAO=1.0.8-5

construir() {
  local arquivo objetos=()
  # The library's sources as its Makefile lists them (the Makefile builds the tools too).
  for arquivo in blocksort huffman crctable randtable compress decompress bzlib; do
    "$ALVO-gcc-posix" -O2 -D_FILE_OFFSET_BITS=64 -c "$FONTE/$arquivo.c" -o "$arquivo.o"
    objetos+=("$arquivo.o")
  done
  "$ALVO-ar" rcs libbz2.a "${objetos[@]}"
  install -D -m 644 -t "$PREFIXO/include" "$FONTE/bzlib.h"
  install -D -m 644 -t "$PREFIXO/lib" libbz2.a
}
