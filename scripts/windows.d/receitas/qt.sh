# qtbase 6.4.2, shared: Core, Gui, Widgets, Network, Sql, the windows and offscreen platforms.
# The host tools are Debian's own Qt 6.4.2. This recipe is the one the seed
# qt6.4.2-mingw64-posix-shared-trial.tar.xz was made with (sementes-conhecidas.txt): any change to
# this file makes a new hash, and then Qt is built here (about an hour of CPU).
# shellcheck shell=bash disable=SC2034
FONTE_PACOTE=qt6-base
FONTE_VERSAO=6.4.2+dfsg-10
DEPENDE=(zlib sqlite)
# The windows platform includes the DirectWrite font database only when Direct2D is on, and does
# not build with -no-feature-direct2d otherwise.
PATCHES=(patches/qt6.4.2-no-direct2d-build.patch)
FERRAMENTAS=(qt6-base-dev qt6-base-dev-tools)

# Debian's +dfsg source lacks Qt's own SQLite, wintab and iaccessible2: a SQLite of ours, and the
# windows platform without tablet events.
construir() {
  local sqlite
  sqlite="$(prefixo sqlite)"
  "$FONTE/configure" -prefix "$PREFIXO" -release -shared -xplatform win32-g++ -qt-host-path /usr \
    -nomake tests -nomake examples -no-opengl -no-dbus -no-openssl -schannel -no-icu -no-pkg-config \
    -qt-pcre -system-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz \
    -sql-sqlite -system-sqlite -no-sql-odbc -no-sql-psql -no-sql-mysql -no-sql-db2 -no-sql-ibase -no-sql-oci \
    -no-feature-tabletevent -no-feature-concurrent -no-feature-xml -no-feature-testlib \
    -no-feature-printsupport -no-feature-vulkan -no-feature-direct2d \
    -- -G Ninja -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DSQLite3_INCLUDE_DIR="$sqlite/include" -DSQLite3_LIBRARY="$sqlite/lib/libsqlite3.a"
  cmake --build . --parallel "$TAREFAS"
  cmake --install .
}
