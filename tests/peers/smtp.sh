#!/usr/bin/env bash
# An SMTP server (aiosmtpd) on loopback for the test suite:
#   smtp.sh start PASTA   starts it and writes PASTA/smtp.env
#   smtp.sh stop PASTA    stops it
# Listeners: implicit TLS; STARTTLS required; clear text offering no STARTTLS. TLS presents a
# certificate for "localhost" signed by a CA made here. AUTH (LOGIN, PLAIN) takes any user name
# with the one password; each accepted message lands in the mailbox folder as <n>.eml and <n>.json.
set -euo pipefail

readonly PYTHON=/usr/bin/python3
SERVIDOR="$(cd "$(dirname "$0")" && pwd)/smtp_servidor.py"
readonly SERVIDOR
readonly ESPERA_SEGUNDOS=20

falhar() {
  echo "smtp.sh: $*" >&2
  exit 1
}

[ $# -eq 2 ] || falhar "uso: smtp.sh start|stop PASTA"
mkdir -p "$2"
ESTADO="$(cd "$2" && pwd)"
RAIZ="$ESTADO/smtp"
AMBIENTE="$ESTADO/smtp.env"

processo_do_servidor() {
  [ -n "${1:-}" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF "$SERVIDOR"
}

parar() {
  [ -f "$AMBIENTE" ] || return 0
  local pid
  pid="$(sed -n 's/^SMTP_PID=//p' "$AMBIENTE")"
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
    -subj "/CN=CA de teste SMTP Tamaskel" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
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
  mkdir -p "$RAIZ/caixa"
  criar_certificados
  local senha_smtp pid
  senha_smtp="$(senha)"
  SMTP_SENHA="$senha_smtp" \
    setsid "$PYTHON" "$SERVIDOR" "$RAIZ" </dev/null >"$RAIZ/servidor.log" 2>&1 &
  pid=$!
  for _ in $(seq $((ESPERA_SEGUNDOS * 10))); do
    [ -f "$RAIZ/portas" ] && break
    processo_do_servidor "$pid" || falhar "o servidor terminou ao iniciar; veja $RAIZ/servidor.log"
    sleep 0.1
  done
  if [ ! -f "$RAIZ/portas" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    falhar "o servidor não abriu as portas em ${ESPERA_SEGUNDOS}s"
  fi
  umask 077
  {
    cat "$RAIZ/portas"
    printf 'SMTP_SENHA=%s\n' "$senha_smtp"
    printf 'SMTP_CA=%s\nSMTP_CAIXA=%s\n' "$RAIZ/tls/ca.pem" "$RAIZ/caixa"
    printf 'SMTP_PID=%s\n' "$pid"
  } >"$AMBIENTE"
  echo "Servidor SMTP de teste em 127.0.0.1 (pid $pid):"
  cat "$RAIZ/portas"
}

case "$1" in
  start) iniciar ;;
  stop) parar ;;
  *) falhar "uso: smtp.sh start|stop PASTA" ;;
esac
