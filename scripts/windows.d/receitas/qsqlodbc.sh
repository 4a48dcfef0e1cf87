# Qt's ODBC SQL driver (qsqlodbc.dll), built on its own against our Qt: the maker's systems on SQL
# Server are reached through it. It imports odbc32.dll, which Windows has.
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=qt6-base
FONTE_VERSAO=6.4.2+dfsg-10
DEPENDE=(qt)

construir() {
  cmake -S "$FONTE/src/plugins/sqldrivers" -B driver -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_PREFIX_PATH="$(prefixo qt)" -DQT_HOST_PATH=/usr \
    -DCMAKE_INSTALL_PREFIX="$PREFIXO" -DFEATURE_sql_odbc=ON -DFEATURE_sql_ibase=OFF \
    -DFEATURE_sql_sqlite=OFF -DFEATURE_sql_psql=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_oci=OFF \
    -DFEATURE_sql_db2=OFF
  cmake --build driver --parallel "$TAREFAS"
  cmake --install driver
  [ -f "$PREFIXO/plugins/sqldrivers/qsqlodbc.dll" ] || falhar "qsqlodbc.dll não foi gerada"
}
