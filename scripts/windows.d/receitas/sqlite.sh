# SQLite for Qt's SQLite driver: Debian's source (its patches applied) made into the amalgamation
# here, compiled as a static library with the options Qt gives its bundled copy, which Debian's
# qtbase source lacks.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=sqlite3
FONTE_VERSAO=3.40.1-2+deb12u2

construir() {
  # The amalgamation is made by host tools (and tclsh), so this configure is a native one.
  "$FONTE/configure" >/dev/null
  make -j"$TAREFAS" sqlite3.c
  "$ALVO-gcc-posix" -O2 -c sqlite3.c -o sqlite3.o \
    -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_OMIT_COMPLETE -DSQLITE_ENABLE_FTS3 \
    -DSQLITE_ENABLE_FTS3_PARENTHESIS -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_RTREE
  "$ALVO-ar" rcs libsqlite3.a sqlite3.o
  install -D -m 644 -t "$PREFIXO/include" sqlite3.h sqlite3ext.h
  install -D -m 644 -t "$PREFIXO/lib" libsqlite3.a
}
