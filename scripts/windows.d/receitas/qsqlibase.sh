# Qt's Firebird SQL driver (qsqlibase.dll), built on its own against our Qt. It imports
# fbclient.dll, which Debian does not build for Windows: the import library is made from the list
# of the functions the driver calls, and the client's own fbclient.dll is found at run time.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=qt6-base
FONTE_VERSAO=6.4.2+dfsg-10
DEPENDE=(qt)
ARQUIVOS=(fbclient.def)
FERRAMENTAS=(firebird-dev)

construir() {
  # ibase.h and iberror.h in a folder of their own: /usr/include would put Linux's C headers
  # ahead of MinGW's.
  install -D -m 644 -t interbase/include /usr/include/ibase.h /usr/include/iberror.h
  mkdir -p interbase/lib
  "$ALVO-dlltool" -d "$WINDOWS_D/fbclient.def" -l interbase/lib/libfbclient.dll.a -D fbclient.dll
  cmake -S "$FONTE/src/plugins/sqldrivers" -B driver -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_PREFIX_PATH="$(prefixo qt)" -DQT_HOST_PATH=/usr \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DFEATURE_sql_ibase=ON -DFEATURE_sql_sqlite=OFF \
    -DFEATURE_sql_odbc=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_oci=OFF \
    -DFEATURE_sql_db2=OFF -DInterbase_INCLUDE_DIR="$PWD/interbase/include" \
    -DInterbase_LIBRARY="$PWD/interbase/lib/libfbclient.dll.a"
  cmake --build driver --parallel "$TAREFAS"
  cmake --install driver
}
