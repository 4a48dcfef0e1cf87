#!/usr/bin/env bash
# An SMTP server (aiosmtpd) on loopback for the test suite:
#   smtp.sh start PASTA   starts it and writes PASTA/smtp.env
#   smtp.sh stop PASTA    stops it
# Listeners: implicit TLS; STARTTLS required; clear text offering no STARTTLS. TLS presents a
# certificate for "localhost" signed by a CA made here. AUTH (LOGIN, PLAIN) takes any user name
# with the one password; each accepted message lands in the mailbox folder as <n>.eml and <n>.json.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR="$PEERS/smtp_servidor.py"

parar() { parar_servidor SMTP_PID 50 roda_servidor_python; }

iniciar() {
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ/caixa"
  criar_certificados "CA de teste SMTP Tamaskel"
  local senha_smtp
  senha_smtp="$(senha)"
  iniciar_python servidor.log SMTP_SENHA="$senha_smtp"
  esperar_servidor "$PID_SERVIDOR" \
    "o servidor terminou ao iniciar; veja $RAIZ/servidor.log" \
    "o servidor não abriu as portas" test -f "$RAIZ/portas"
  {
    cat "$RAIZ/portas"
    printf 'SMTP_SENHA=%s\n' "$senha_smtp"
    printf 'SMTP_CA=%s\nSMTP_CAIXA=%s\n' "$RAIZ/tls/ca.pem" "$RAIZ/caixa"
    printf 'SMTP_PID=%s\n' "$PID_SERVIDOR"
  } | gravar_ambiente
  echo "Servidor SMTP de teste em 127.0.0.1 (pid $PID_SERVIDOR):"
  cat "$RAIZ/portas"
}

executar_peer smtp "$@"
