# zlib: Debian's own MinGW build (zlib1.dll with its headers and import library in the MinGW
# sysroot), as the Qt seed was made with.
# shellcheck shell=bash disable=SC2034
SISTEMA=(libz-mingw-w64-dev libz-mingw-w64)
