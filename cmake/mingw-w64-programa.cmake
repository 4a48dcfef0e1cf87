# Cross-compiles the program for 64-bit Windows with Debian's MinGW-w64 (POSIX threads) against the
# dependencies that scripts/windows prepares. Do not name this file as the toolchain: name the one
# `scripts/windows deps` writes (build/windows/mingw-w64-programa.cmake), which sets the
# dependencies' folders for this checkout's recipes and includes this file. With Qt's qt-cmake,
# give that file as QT_CHAINLOAD_TOOLCHAIN_FILE (build/windows/qt-cmake does).
if(NOT TMK_QT_WINDOWS OR NOT TMK_DEPENDENCIAS_WINDOWS)
  message(FATAL_ERROR "Use o arquivo de toolchain escrito por 'scripts/windows deps' "
                      "(build/windows/mingw-w64-programa.cmake).")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
set(CMAKE_AR /usr/bin/x86_64-w64-mingw32-ar CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/x86_64-w64-mingw32-ranlib CACHE FILEPATH "")

# Packages and libraries are searched in the MinGW sysroot and in each dependency's folder only.
list(APPEND CMAKE_FIND_ROOT_PATH ${TMK_DEPENDENCIAS_WINDOWS})
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_PREFIX_PATH ${TMK_DEPENDENCIAS_WINDOWS})
list(REMOVE_DUPLICATES CMAKE_PREFIX_PATH)
set(Qt6_DIR ${TMK_QT_WINDOWS}/lib/cmake/Qt6 CACHE PATH "")
# Qt's host tools (moc, rcc, uic) are Debian's own Qt of the same version.
set(QT_HOST_PATH /usr CACHE PATH "")
# pkg-config reads the dependencies' own .pc files, never the build machine's.
set(_pastas_pc)
foreach(_pasta IN LISTS TMK_DEPENDENCIAS_WINDOWS)
  if(IS_DIRECTORY ${_pasta}/lib/pkgconfig)
    list(APPEND _pastas_pc ${_pasta}/lib/pkgconfig)
  endif()
endforeach()
string(REPLACE ";" ":" _pastas_pc "${_pastas_pc}")
set(ENV{PKG_CONFIG_LIBDIR} "${_pastas_pc}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
