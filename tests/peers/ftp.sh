#!/usr/bin/env bash
# FTP servers (pyftpdlib) on loopback for the test suite:
#   ftp.sh start PASTA   starts them and writes PASTA/ftp.env
#   ftp.sh stop PASTA    stops them
# Servers: plain FTP; explicit TLS required; implicit TLS; TLS optional without MLSD that refuses
# protected data connections; plain FTP that drops sessions idle for a second. TLS servers present a certificate for "localhost" signed by a CA made
# here. Users: "usuario" (full rights) and "leitor" (read only), both in the same home folder.
set -euo pipefail

readonly PYTHON=/usr/bin/python3
SERVIDORES="$(cd "$(dirname "$0")" && pwd)/ftp_servidores.py"
readonly SERVIDORES
readonly ESPERA_SEGUNDOS=20

falhar() {
  echo "ftp.sh: $*" >&2
  exit 1
}

[ $# -eq 2 ] || falhar "uso: ftp.sh start|stop PASTA"
mkdir -p "$2"
ESTADO="$(cd "$2" && pwd)"
RAIZ="$ESTADO/ftp"
AMBIENTE="$ESTADO/ftp.env"

processo_dos_servidores() {
  [ -n "${1:-}" ] && tr '\0' ' ' <"/proc/$1/cmdline" 2>/dev/null | grep -qF "$SERVIDORES"
}

parar() {
  [ -f "$AMBIENTE" ] || return 0
  local pid
  pid="$(sed -n 's/^FTP_PID=//p' "$AMBIENTE")"
  if processo_dos_servidores "$pid"; then
    kill -TERM "$pid"
    for _ in $(seq 50); do
      processo_dos_servidores "$pid" || break
      sleep 0.1
    done
    processo_dos_servidores "$pid" && kill -KILL "$pid"
  fi
  rm -f "$AMBIENTE"
}

# A CA of its own and a certificate for "localhost" (name only, no IP) signed by it.
criar_certificados() {
  local tls="$RAIZ/tls"
  mkdir -p "$tls"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj "/CN=CA de teste FTP Tamaskel" -keyout "$tls/ca.key" -out "$tls/ca.pem" 2>/dev/null
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -subj "/CN=localhost" -keyout "$tls/servidor.key" -out "$tls/servidor.csr" 2>/dev/null
  printf 'subjectAltName=DNS:localhost\n' >"$tls/extensoes.cnf"
  openssl x509 -req -in "$tls/servidor.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" \
    -CAcreateserial -days 2 -extfile "$tls/extensoes.cnf" -out "$tls/servidor.crt" 2>/dev/null
  cat "$tls/servidor.crt" "$tls/servidor.key" >"$tls/servidor.pem"
}

# The server key's pin (sha256//base64 of its SubjectPublicKeyInfo) and the certificate's
# SHA-256 fingerprint, as a client should report them.
identidade_servidor() {
  local certificado="$RAIZ/tls/servidor.crt" pin impressao
  pin="$(openssl x509 -in "$certificado" -pubkey -noout | openssl pkey -pubin -outform der |
    openssl dgst -sha256 -binary | base64)"
  impressao="$(openssl x509 -in "$certificado" -noout -fingerprint -sha256 | sed 's/^.*=//')"
  printf 'FTP_CHAVE_PUBLICA=sha256//%s\nFTP_IMPRESSAO_DIGITAL=%s\n' "$pin" "$impressao"
}

senha() { head -c 18 /dev/urandom | base64 | tr -d '/+='; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ/home"
  criar_certificados
  local senha_usuario senha_leitor pid
  senha_usuario="$(senha)"
  senha_leitor="$(senha)"
  FTP_SENHA_USUARIO="$senha_usuario" FTP_SENHA_LEITOR="$senha_leitor" \
    setsid "$PYTHON" "$SERVIDORES" "$RAIZ" </dev/null >"$RAIZ/servidores.log" 2>&1 &
  pid=$!
  for _ in $(seq $((ESPERA_SEGUNDOS * 10))); do
    [ -f "$RAIZ/portas" ] && break
    processo_dos_servidores "$pid" || falhar "os servidores terminaram ao iniciar; veja $RAIZ/servidores.log"
    sleep 0.1
  done
  if [ ! -f "$RAIZ/portas" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    falhar "os servidores não abriram as portas em ${ESPERA_SEGUNDOS}s"
  fi
  umask 077
  {
    cat "$RAIZ/portas"
    printf 'FTP_USUARIO=usuario\nFTP_SENHA_USUARIO=%s\n' "$senha_usuario"
    printf 'FTP_LEITOR=leitor\nFTP_SENHA_LEITOR=%s\n' "$senha_leitor"
    printf 'FTP_HOME=%s\nFTP_CA=%s\n' "$RAIZ/home" "$RAIZ/tls/ca.pem"
    identidade_servidor
    printf 'FTP_PID=%s\n' "$pid"
  } >"$AMBIENTE"
  echo "Servidores FTP de teste em 127.0.0.1 (pid $pid):"
  cat "$RAIZ/portas"
}

case "$1" in
  start) iniciar ;;
  stop) parar ;;
  *) falhar "uso: ftp.sh start|stop PASTA" ;;
esac
