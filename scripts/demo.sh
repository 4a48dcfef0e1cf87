# Demo installation for scripts/run: a Firebird server on loopback with a sample client database,
# the accounting system's ini file beside the built program pointing at it, and loopback FTP,
# SMTP and shortener servers standing in for the maker's, and the cloud drives' stand-ins.
# shellcheck shell=bash

DEMO="$COMPILACAO/demo"

# SQL run through isql-fb; the file keeps its Windows-1252 bytes (a pipe would drop them).
isql_demo() {
  local roteiro="$DEMO/roteiro.sql"
  iconv -f UTF-8 -t WINDOWS-1252 >"$roteiro"
  isql-fb -q -bail -i "$roteiro" >/dev/null
  rm -f "$roteiro"
}

iniciar_demo() {
  local pasta_programa="$1" ano banco porta senha
  bash "$RAIZ/tests/peers/firebird.sh" start "$DEMO/peers"
  porta="$(sed -n 's/^FB_PORTA=//p' "$DEMO/peers/firebird.env")"
  senha="$(sed -n 's/^FB_SENHA_SYSDBA=//p' "$DEMO/peers/firebird.env")"
  ano="$(date +%Y)"
  banco="$DEMO/dados/ARQ$ano/QMRT$ano.FDB"
  rm -rf "$DEMO/dados"
  mkdir -p "$(dirname "$banco")"
  isql_demo <<SQL
SET NAMES WIN1252;
CREATE DATABASE '127.0.0.1/$porta:$banco' USER 'SYSDBA' PASSWORD '$senha' DEFAULT CHARACTER SET WIN1252;
CREATE TABLE cadcli (empresa INTEGER, cid VARCHAR(60), est VARCHAR(2));
CREATE TABLE TABEMPRESA (EMPRESA INTEGER, TIPO INTEGER);
CREATE TABLE log_db (id INTEGER, data DATE, acao VARCHAR(20), usuario VARCHAR(30));
INSERT INTO cadcli VALUES (1, 'São João d''Aliança', 'GO');
INSERT INTO TABEMPRESA VALUES (1, 1);
GRANT SELECT ON cadcli TO PUBLIC;
GRANT SELECT ON TABEMPRESA TO PUBLIC;
GRANT SELECT ON log_db TO PUBLIC;
COMMIT;
SQL
  iniciar_ftp_demo "$pasta_programa"
  iniciar_compartilhamento_demo "$pasta_programa"
  iniciar_nuvem_demo "$pasta_programa"
  printf '[QMRT]\r\nServidor=127.0.0.1/%s\r\nCaminho_Base_Dados=%s/\r\nAno=%s\r\n' \
    "$porta" "$DEMO/dados" "$ano" >"$pasta_programa/qmrt.ini"
}

# Sets one key of one section of a profile file, leaving the other lines as they are.
definir_chave() {
  local arquivo="$1" secao="$2" chave="$3" valor="$4"
  awk -v secao="$secao" -v chave="$chave" -v valor="$valor" '
    /^[ \t]*\[/ { atual = toupper($0); gsub(/[ \t\r\[\]]/, "", atual) }
    atual == toupper(secao) && toupper($0) ~ "^[ \t]*" toupper(chave) "[ \t]*=" {
      print chave "=" valor; next
    }
    { print }' "$arquivo" >"$arquivo.novo" && mv "$arquivo.novo" "$arquivo"
}

porta_livre() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# A loopback FTP server standing in for the maker's, with the sample deployment's account.
iniciar_ftp_demo() {
  local pasta_programa="$1" implantacao porta usuario senha
  implantacao="$pasta_programa/FTPTamaskel.deploy"
  usuario="$(sed -n 's/^Usuario=//p' "$RAIZ/deploy/FTPTamaskel.deploy" | tr -d '\r' | head -n1)"
  senha="$(sed -n 's/^Senha=//p' "$RAIZ/deploy/FTPTamaskel.deploy" | tr -d '\r' | head -n1)"
  porta="$(porta_livre)"
  mkdir -p "$DEMO/ftp"
  /usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p "$porta" -w -d "$DEMO/ftp" \
    -u "$usuario" -P "$senha" >"$DEMO/ftp.log" 2>&1 &
  echo $! >"$DEMO/ftp.pid"
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$porta") 2>/dev/null && break
    sleep 0.1
  done
  definir_chave "$implantacao" FTP Host "127.0.0.1:$porta"
  definir_chave "$implantacao" FTP HostAlternativo "localhost:$porta"
  echo "FTP de demonstração em 127.0.0.1:$porta (pasta $DEMO/ftp)"
}

valor_peer() {
  sed -n "s/^$2=//p" "$DEMO/peers/$1.env"
}

# The loopback SMTP server (its messages land in $DEMO/peers/smtp/caixa) and the shortener
# stand-in, with the deployment's mailboxes and shortener account pointing at them.
iniciar_compartilhamento_demo() {
  local implantacao="$1/FTPTamaskel.deploy" senha
  bash "$RAIZ/tests/peers/smtp.sh" start "$DEMO/peers" >/dev/null
  bash "$RAIZ/tests/peers/encurtador.sh" start "$DEMO/peers" >/dev/null
  senha="$(valor_peer smtp SMTP_SENHA)"
  definir_chave "$implantacao" SMTP Host "localhost:$(valor_peer smtp SMTP_PORTA_IMPLICITO)"
  definir_chave "$implantacao" SMTP SenhaEmailGeral "$senha"
  definir_chave "$implantacao" SMTP SenhaEmailFTP "$senha"
  definir_chave "$implantacao" SMTP CertificadoCA "$(valor_peer smtp SMTP_CA)"
  definir_chave "$implantacao" ENCURTADOR Url "$(valor_peer encurtador ENCURTADOR_URL)"
  definir_chave "$implantacao" ENCURTADOR Chave "$(valor_peer encurtador ENCURTADOR_CHAVE)"
  definir_chave "$implantacao" ENCURTADOR CertificadoCA "$(valor_peer encurtador ENCURTADOR_CA)"
  echo "Email de demonstração: mensagens recebidas em $(valor_peer smtp SMTP_CAIXA)"
}

# The cloud drives' stand-ins, with the deployment pointing at them and the settings' Cloud page
# holding the one application they accept (Dropbox chosen; any of the three works).
iniciar_nuvem_demo() {
  local implantacao="$1/FTPTamaskel.deploy" configuracao="$1/FTPTamaskel.tmk" servico chave
  bash "$RAIZ/tests/peers/nuvem.sh" start "$DEMO/peers" >/dev/null
  for chave in DropboxAutorizacao DropboxApi DropboxConteudo; do
    definir_chave "$implantacao" CLOUD "$chave" "$(valor_peer nuvem NUVEM_DROPBOX)"
  done
  for chave in GoogleAutorizacao GoogleToken GoogleApi; do
    definir_chave "$implantacao" CLOUD "$chave" "$(valor_peer nuvem NUVEM_GOOGLE)"
  done
  for chave in MicrosoftAutorizacao MicrosoftGraph; do
    definir_chave "$implantacao" CLOUD "$chave" "$(valor_peer nuvem NUVEM_MICROSOFT)"
  done
  definir_chave "$implantacao" CLOUD CertificadoCA "$(valor_peer nuvem NUVEM_CA)"
  # The stand-ins also serve the cloud manual.
  definir_chave "$implantacao" WEB Host "$(valor_peer nuvem NUVEM_DROPBOX)"
  definir_chave "$implantacao" WEB CertificadoCA "$(valor_peer nuvem NUVEM_CA)"
  # The stand-ins make a new key at each start.
  if grep -q '^\[CLOUD\]' "$configuracao" 2>/dev/null; then
    definir_chave "$configuracao" CLOUD APIKEY "$(valor_peer nuvem NUVEM_CHAVE)"
    definir_chave "$configuracao" CLOUD APISECRET "$(valor_peer nuvem NUVEM_SEGREDO)"
  else
    (umask 077 && printf '[CLOUD]\r\nTIPO=0\r\nAPIKEY=%s\r\nAPISECRET=%s\r\nPORTACLOUD=8888\r\n' \
      "$(valor_peer nuvem NUVEM_CHAVE)" "$(valor_peer nuvem NUVEM_SEGREDO)" >>"$configuracao")
  fi
  chmod 600 "$configuracao"  # it holds the secret
  rm -f "$1"/TamaskelCloud*.tc
  servico="$(valor_peer nuvem NUVEM_DROPBOX)"
  echo "Cloud de demonstração: Dropbox, Google Drive e OneDrive simulados ($servico e vizinhos);"
  echo "  a página Configurações > Cloud já tem a chave aceita; Conectar > Cloud abre o navegador."
}

parar_demo() {
  [ -f "$DEMO/ftp.pid" ] && kill "$(cat "$DEMO/ftp.pid")" 2>/dev/null
  rm -f "$DEMO/ftp.pid"
  bash "$RAIZ/tests/peers/smtp.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/encurtador.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/nuvem.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/firebird.sh" stop "$DEMO/peers" || true
}
