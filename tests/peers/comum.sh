# Shared by the loopback test peers. Each runs as "<nome>.sh start|stop PASTA", keeps its files in
# PASTA/<nome> and what the tests read in PASTA/<nome>.env, and defines iniciar and parar; a peer
# run by Python names its server script in SERVIDOR.
# shellcheck shell=bash

# shellcheck disable=SC2034  # the peers find their files here
PEERS="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
readonly PEERS
readonly PYTHON=/usr/bin/python3
# Compiled modules would land beside the servers, in the checkout.
export PYTHONDONTWRITEBYTECODE=1
readonly ESPERA_SEGUNDOS=20

falhar() {
  echo "$PEER.sh: $*" >&2
  exit 1
}

# Runs the peer's iniciar or parar as its command line asks, with RAIZ (the peer's own folder) and
# AMBIENTE (the env file the tests read) set.
executar_peer() {
  PEER=$1
  shift
  [ $# -eq 2 ] || falhar "uso: $PEER.sh start|stop PASTA"
  mkdir -p "$2"
  local estado
  estado="$(cd "$2" && pwd)"
  RAIZ="$estado/$PEER"
  AMBIENTE="$estado/$PEER.env"
  case "$1" in
    start) iniciar ;;
    stop) parar ;;
    *) falhar "uso: $PEER.sh start|stop PASTA" ;;
  esac
}

# True when process PID runs SERVIDOR: a pid left in an env file may since belong to another.
roda_servidor_python() {
  [ -n "${1:-}" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF "$SERVIDOR"
}

# Stops the server whose pid the env file keeps under CHAVE, if CONFERIR (a function given the pid)
# says it is still ours: TERM, then KILL after TENTATIVAS tenths of a second. The env file goes
# either way.
parar_servidor() {
  local chave=$1 tentativas=$2 conferir=$3 pid
  [ -f "$AMBIENTE" ] || return 0
  pid="$(sed -n "s/^$chave=//p" "$AMBIENTE")"
  if "$conferir" "$pid"; then
    kill -TERM "$pid"
    for _ in $(seq "$tentativas"); do
      "$conferir" "$pid" || break
      sleep 0.1
    done
    "$conferir" "$pid" && kill -KILL "$pid"
  fi
  rm -f "$AMBIENTE"
}

# A CA of its own called NOME_CA and a certificate for "localhost" (name only, no IP) signed by it,
# in RAIZ/tls: ca.pem, servidor.crt and servidor.key.
criar_certificados() {
  local tls="$RAIZ/tls"
  mkdir -p "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=$1" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$tls/servidor.key" -out "$tls/servidor.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >"$tls/extensoes.cnf"
  openssl x509 -req -in "$tls/servidor.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$tls/extensoes.cnf" -out "$tls/servidor.crt" 2>/dev/null
}

senha() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

# Starts SERVIDOR on RAIZ in a session of its own, logging to RAIZ/LOG, and sets PID_SERVIDOR.
# The NOME=VALOR pairs (passwords) reach it through its environment, never a command line.
iniciar_python() {
  local log=$1
  shift
  (
    # With no pairs, export would list the whole environment.
    # shellcheck disable=SC2163  # the arguments are the NOME=VALOR pairs themselves
    [ $# -eq 0 ] || export "$@"
    exec setsid "$PYTHON" "$SERVIDOR" "$RAIZ" </dev/null >"$RAIZ/$log" 2>&1
  ) &
  # shellcheck disable=SC2034  # read by the peer
  PID_SERVIDOR=$!
}

# Whether the process PID still runs (an exited child that no one waited for yet does not).
vivo() {
  local estado
  estado="$(sed -E 's/^.*\) //' "/proc/$1/stat" 2>/dev/null)" || return 1
  [ -n "$estado" ] && [ "${estado%% *}" != Z ]
}

# Waits up to ESPERA_SEGUNDOS for the command PRONTO... to succeed. Fails saying TERMINOU once the
# server PID, just started here, is gone, or kills it and fails saying ATRASO. Only whether it
# lives counts: until its exec, the child still shows the script's command line.
esperar_servidor() {
  local pid=$1 terminou=$2 atraso=$3
  shift 3
  for _ in $(seq $((ESPERA_SEGUNDOS * 10))); do
    "$@" && break
    vivo "$pid" || falhar "$terminou"
    sleep 0.1
  done
  if ! "$@"; then
    kill -KILL "$pid" 2>/dev/null || true
    falhar "$atraso em ${ESPERA_SEGUNDOS}s"
  fi
}

# Writes standard input to the env file, readable by its owner only: it holds passwords.
gravar_ambiente() {
  umask 077
  cat >"$AMBIENTE"
}
