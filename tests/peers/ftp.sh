#!/usr/bin/env bash
# FTP servers (pyftpdlib) on loopback for the test suite:
#   ftp.sh start PASTA   starts them and writes PASTA/ftp.env
#   ftp.sh stop PASTA    stops them
# Servers: plain FTP; explicit TLS required; implicit TLS; TLS optional without MLSD that refuses
# protected data connections; plain FTP that drops sessions idle for a second; plain FTP that cuts
# the session a megabyte into the first transfer of each file; plain FTP whose transfers stall a
# megabyte in; two that offer hash commands (one answering right, one wrong); plain FTP on a poor
# line (uploads cut at random offsets, some logins refused with 421 and renames with 450, from a
# fixed seed). TLS servers present
# a certificate for "localhost" signed by a CA made here. Users: "usuario" (full rights) and "leitor" (read only), both in the same home folder.
# With FTP_REGISTRAR_COMANDOS=1 in the environment, each server writes the commands it receives to
# a file of its own under FTP_COMANDOS.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR="$PEERS/ftp_servidores.py"

parar() { parar_servidor FTP_PID 50 roda_servidor_python; }

# The server key's pin (sha256//base64 of its SubjectPublicKeyInfo) and the certificate's
# SHA-256 fingerprint, as a client should report them.
identidade_servidor() {
  local certificado="$RAIZ/tls/servidor.crt" pin impressao
  pin="$(openssl x509 -in "$certificado" -pubkey -noout | openssl pkey -pubin -outform der |
    openssl dgst -sha256 -binary | base64)"
  impressao="$(openssl x509 -in "$certificado" -noout -fingerprint -sha256 | sed 's/^.*=//')"
  printf 'FTP_CHAVE_PUBLICA=sha256//%s\nFTP_IMPRESSAO_DIGITAL=%s\n' "$pin" "$impressao"
}

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ/home"
  criar_certificados "CA de teste FTP Tamaskel"
  cat "$RAIZ/tls/servidor.crt" "$RAIZ/tls/servidor.key" >"$RAIZ/tls/servidor.pem"
  local senha_usuario senha_leitor
  senha_usuario="$(senha)"
  senha_leitor="$(senha)"
  iniciar_python servidores.log \
    FTP_SENHA_USUARIO="$senha_usuario" FTP_SENHA_LEITOR="$senha_leitor"
  esperar_servidor "$PID_SERVIDOR" \
    "os servidores terminaram ao iniciar; veja $RAIZ/servidores.log" \
    "os servidores não abriram as portas" test -f "$RAIZ/portas"
  {
    cat "$RAIZ/portas"
    printf 'FTP_USUARIO=usuario\nFTP_SENHA_USUARIO=%s\n' "$senha_usuario"
    printf 'FTP_LEITOR=leitor\nFTP_SENHA_LEITOR=%s\n' "$senha_leitor"
    printf 'FTP_HOME=%s\nFTP_CA=%s\n' "$RAIZ/home" "$RAIZ/tls/ca.pem"
    printf 'FTP_CONTAGEM=%s\nFTP_COMANDOS=%s\n' "$RAIZ/contagem" "$RAIZ/comandos"
    identidade_servidor
    printf 'FTP_PID=%s\n' "$PID_SERVIDOR"
  } | gravar_ambiente
  echo "Servidores FTP de teste em 127.0.0.1 (pid $PID_SERVIDOR):"
  cat "$RAIZ/portas"
}

executar_peer ftp "$@"
