# Demo installation for scripts/run: a Firebird server on loopback with a sample client database,
# and the accounting system's ini file beside the built program pointing at it.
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
  printf '[QMRT]\r\nServidor=127.0.0.1/%s\r\nCaminho_Base_Dados=%s/\r\nAno=%s\r\n' \
    "$porta" "$DEMO/dados" "$ano" >"$pasta_programa/qmrt.ini"
}

parar_demo() {
  bash "$RAIZ/tests/peers/firebird.sh" stop "$DEMO/peers" || true
}
