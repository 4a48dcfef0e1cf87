#!/usr/bin/env bash
# An HTTPS stand-in for the URL shortener on loopback for the test suite:
#   encurtador.sh start PASTA   starts it and writes PASTA/encurtador.env
#   encurtador.sh stop PASTA    stops it
# It presents a certificate for "localhost" signed by a CA made here, accepts one random apiKey,
# answers by login (see encurtador_servidor.py) and logs every request to a file.
set -euo pipefail

readonly PYTHON=/usr/bin/python3
SERVIDOR="$(cd "$(dirname "$0")" && pwd)/encurtador_servidor.py"
readonly SERVIDOR
readonly ESPERA_SEGUNDOS=20

falhar() {
  echo "encurtador.sh: $*" >&2
  exit 1
}

[ $# -eq 2 ] || falhar "uso: encurtador.sh start|stop PASTA"
mkdir -p "$2"
ESTADO="$(cd "$2" && pwd)"
RAIZ="$ESTADO/encurtador"
AMBIENTE="$ESTADO/encurtador.env"

processo_do_servidor() {
  [ -n "${1:-}" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF "$SERVIDOR"
}

parar() {
  [ -f "$AMBIENTE" ] || return 0
  local pid
  pid="$(sed -n 's/^ENCURTADOR_PID=//p' "$AMBIENTE")"
  if processo_do_servidor "$pid"; then
    kill -TERM "$pid"
    for _ in $(seq 50); do
      processo_do_servidor "$pid" || break
      sleep 0.1
    done
    processo_do_servidor "$pid" && kill -KILL "$pid"
  fi
  rm -f "$AMBIENTE"
}

# A CA of its own and a certificate for "localhost" (name only, no IP) signed by it.
criar_certificados() {
  local tls="$RAIZ/tls"
  mkdir -p "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=CA de teste encurtador Tamaskel" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$tls/servidor.key" -out "$tls/servidor.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >"$tls/extensoes.cnf"
  openssl x509 -req -in "$tls/servidor.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$tls/extensoes.cnf" -out "$tls/servidor.crt" 2>/dev/null
}

senha() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ"
  criar_certificados
  local chave pid porta
  chave="$(senha)"
  ENCURTADOR_CHAVE="$chave" \
    setsid "$PYTHON" "$SERVIDOR" "$RAIZ" </dev/null >"$RAIZ/servidor.log" 2>&1 &
  pid=$!
  for _ in $(seq $((ESPERA_SEGUNDOS * 10))); do
    [ -f "$RAIZ/portas" ] && break
    processo_do_servidor "$pid" || falhar "o servidor terminou ao iniciar; veja $RAIZ/servidor.log"
    sleep 0.1
  done
  if [ ! -f "$RAIZ/portas" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    falhar "o servidor não abriu a porta em ${ESPERA_SEGUNDOS}s"
  fi
  porta="$(sed -n 's/^ENCURTADOR_PORTA=//p' "$RAIZ/portas")"
  umask 077
  {
    printf 'ENCURTADOR_URL=https://localhost:%s\n' "$porta"
    printf 'ENCURTADOR_CHAVE=%s\n' "$chave"
    printf 'ENCURTADOR_CA=%s\nENCURTADOR_REGISTRO=%s\n' "$RAIZ/tls/ca.pem" "$RAIZ/pedidos.jsonl"
    printf 'ENCURTADOR_PID=%s\n' "$pid"
  } >"$AMBIENTE"
  echo "Encurtador de teste em https://localhost:$porta (pid $pid)"
}

case "$1" in
  start) iniciar ;;
  stop) parar ;;
  *) falhar "uso: encurtador.sh start|stop PASTA" ;;
esac
