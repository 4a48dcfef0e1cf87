# Shared by bench/run and bench/enlace_lento.sh: starts bench/ftp_servidor.py.
# shellcheck shell=bash

# Starts the server on folder PASTA with a fresh login, writing its port to PASTA.porta; sets
# PYFTPDLIB (its pid) and exports TMK_BENCH_PORTA, TMK_BENCH_USUARIO and TMK_BENCH_SENHA. Needs
# a falhar function.
iniciar_pyftpdlib() {
  local pasta=$1 porta="$1.porta"
  TMK_BENCH_USUARIO=bench
  TMK_BENCH_SENHA="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
  export TMK_BENCH_USUARIO TMK_BENCH_SENHA
  /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/ftp_servidor.py" "$pasta" "$porta" \
    </dev/null >"$pasta.log" 2>&1 &
  PYFTPDLIB=$!
  for _ in $(seq 200); do
    [ -s "$porta" ] && break
    kill -0 "$PYFTPDLIB" 2>/dev/null || falhar "o pyftpdlib terminou; veja $pasta.log"
    sleep 0.1
  done
  [ -s "$porta" ] || falhar "o pyftpdlib não abriu a porta"
  TMK_BENCH_PORTA="$(cat "$porta")"
  export TMK_BENCH_PORTA
}
