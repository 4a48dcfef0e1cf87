#!/usr/bin/env bash
# Misbehaving FTP servers on loopback for the test suite (see hostil_servidor.py):
#   hostil.sh start PASTA   starts them and writes PASTA/hostil.env
#   hostil.sh stop PASTA    stops them
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR="$PEERS/hostil_servidor.py"

parar() { parar_servidor HOSTIL_PID 50 roda_servidor_python; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ"
  iniciar_python servidor.log
  esperar_servidor "$PID_SERVIDOR" \
    "os servidores terminaram ao iniciar; veja $RAIZ/servidor.log" \
    "os servidores não abriram as portas" test -f "$RAIZ/portas"
  {
    cat "$RAIZ/portas"
    printf 'HOSTIL_REGISTRO=%s\nHOSTIL_PID=%s\n' "$RAIZ/recebido.log" "$PID_SERVIDOR"
  } | gravar_ambiente
  echo "Servidores FTP hostis em 127.0.0.1 (pid $PID_SERVIDOR):"
  cat "$RAIZ/portas"
}

executar_peer hostil "$@"
