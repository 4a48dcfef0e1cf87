#!/usr/bin/env bash
# An HTTPS stand-in for the URL shortener on loopback for the test suite:
#   encurtador.sh start PASTA   starts it and writes PASTA/encurtador.env
#   encurtador.sh stop PASTA    stops it
# It presents a certificate for "localhost" signed by a CA made here, accepts one random apiKey,
# answers by login (see encurtador_servidor.py) and logs every request to a file.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR="$PEERS/encurtador_servidor.py"

parar() { parar_servidor ENCURTADOR_PID 50 roda_servidor_python; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ"
  criar_certificados "CA de teste encurtador Tamaskel"
  local chave porta
  chave="$(senha)"
  iniciar_python servidor.log ENCURTADOR_CHAVE="$chave"
  esperar_servidor "$PID_SERVIDOR" \
    "o servidor terminou ao iniciar; veja $RAIZ/servidor.log" \
    "o servidor não abriu a porta" test -f "$RAIZ/portas"
  porta="$(sed -n 's/^ENCURTADOR_PORTA=//p' "$RAIZ/portas")"
  {
    printf 'ENCURTADOR_URL=https://localhost:%s\n' "$porta"
    printf 'ENCURTADOR_CHAVE=%s\n' "$chave"
    printf 'ENCURTADOR_CA=%s\nENCURTADOR_REGISTRO=%s\n' "$RAIZ/tls/ca.pem" "$RAIZ/pedidos.jsonl"
    printf 'ENCURTADOR_PID=%s\n' "$PID_SERVIDOR"
  } | gravar_ambiente
  echo "Encurtador de teste em https://localhost:$porta (pid $PID_SERVIDOR)"
}

executar_peer encurtador "$@"
