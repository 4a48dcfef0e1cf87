#!/usr/bin/env bash
# Captions as the window system shows them, on a virtual X display of this test's own (Xvfb):
#   x11.sh TESTE PROGRAMA TITULO
# runs the test program TESTE there (the boxes, through Qt's xcb platform), then starts the
# installed PROGRAMA as a user would and checks that its window's title on the X server is exactly
# TITULO.
set -euo pipefail
readonly TESTE=$1 PROGRAMA=$2 TITULO=$3

pasta="$(mktemp -d)"
xvfb=""
programa=""
encerrar() {
  [ -z "$programa" ] || kill "$programa" 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$pasta"
}
trap encerrar EXIT

# Waits up to 20 s for the command after the first two arguments to succeed; otherwise fails
# saying FALHA and showing the log LOG.
esperar() {
  local falha=$1 log=$2
  shift 2
  for _ in $(seq 100); do
    "$@" && return 0
    sleep 0.2
  done
  echo "x11.sh: $falha" >&2
  cat "$log" >&2
  exit 1
}

# The program's main window: the X window whose name begins with the expected title (Qt's hidden
# helper windows may carry the application's name too).
janela_do_programa() {
  janela="$(xwininfo -root -tree -int 2>/dev/null | grep -F "\"$TITULO" | awk '{print $1}' |
    head -n1)" || true
  [ -n "$janela" ]
}

# Xvfb picks a free display and writes its number to the descriptor given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$pasta/tela" 2>"$pasta/xvfb.log" &
xvfb=$!
esperar "o Xvfb não abriu uma tela" "$pasta/xvfb.log" test -s "$pasta/tela"
DISPLAY=":$(tr -d '\n' <"$pasta/tela")"
export DISPLAY LC_ALL=C.UTF-8
export XDG_CONFIG_HOME="$pasta/config" XDG_DATA_HOME="$pasta/dados" QT_QPA_PLATFORM=xcb

"$TESTE"

"$PROGRAMA" >"$pasta/programa.log" 2>&1 &
programa=$!
janela=""
esperar "a janela do programa não apareceu" "$pasta/programa.log" janela_do_programa
titulo="$(xprop -id "$janela" -notype _NET_WM_NAME | sed -E 's/^[^"]*"(.*)"$/\1/')"
if [ "$titulo" != "$TITULO" ]; then
  echo "x11.sh: título da janela no X: \"$titulo\"; esperado: \"$TITULO\"" >&2
  exit 1
fi
echo "x11.sh: título da janela no X: \"$titulo\""
