#!/usr/bin/env bash
# HTTPS stand-ins of the cloud drives on loopback, for the test suite and the demo:
#   nuvem.sh start PASTA   starts them and writes PASTA/nuvem.env
#   nuvem.sh stop PASTA    stops them
# They present a certificate for "localhost" signed by a CA made here and accept one application
# key and secret made here (see nuvem_servidor.py). Tests start stand-ins of their own with the
# same certificate and key (NUVEM_SERVIDOR, NUVEM_TLS), so that no test sees another's files.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR="$PEERS/nuvem_servidor.py"

parar() { parar_servidor NUVEM_PID 50 roda_servidor_python; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ"
  criar_certificados "CA de teste nuvem Tamaskel"
  local chave segredo
  chave="$(senha)"
  segredo="$(senha)"
  iniciar_python servidor.log NUVEM_CHAVE="$chave" NUVEM_SEGREDO="$segredo"
  esperar_servidor "$PID_SERVIDOR" \
    "o servidor terminou ao iniciar; veja $RAIZ/servidor.log" \
    "o servidor não abriu as portas" test -f "$RAIZ/portas"
  {
    printf 'NUVEM_DROPBOX=https://localhost:%s\n' "$(sed -n 's/^NUVEM_PORTA_DROPBOX=//p' "$RAIZ/portas")"
    printf 'NUVEM_GOOGLE=https://localhost:%s\n' "$(sed -n 's/^NUVEM_PORTA_GOOGLE=//p' "$RAIZ/portas")"
    printf 'NUVEM_MICROSOFT=https://localhost:%s\n' "$(sed -n 's/^NUVEM_PORTA_MICROSOFT=//p' "$RAIZ/portas")"
    printf 'NUVEM_CHAVE=%s\nNUVEM_SEGREDO=%s\n' "$chave" "$segredo"
    printf 'NUVEM_CA=%s\n' "$RAIZ/tls/ca.pem"
    printf 'NUVEM_TLS=%s\nNUVEM_SERVIDOR=%s\n' "$RAIZ/tls" "$SERVIDOR"
    printf 'NUVEM_PID=%s\n' "$PID_SERVIDOR"
  } | gravar_ambiente
  echo "Nuvem de teste em $(tr '\n' ' ' <"$RAIZ/portas")(pid $PID_SERVIDOR)"
}

executar_peer nuvem "$@"
