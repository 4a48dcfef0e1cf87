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
  local pasta_programa="$1"
  instalar_cliente_demo "$pasta_programa"
  iniciar_ftp_demo "$pasta_programa"
  iniciar_compartilhamento_demo "$pasta_programa"
  iniciar_nuvem_demo "$pasta_programa"
}

# The Firebird server with the sample client's database and the accounting system's ini file
# beside the program pointing at it.
instalar_cliente_demo() {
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

# The test suite's FTP servers standing in for the maker's: its explicit-TLS one, with its CA and
# account in the deployment file (the maker's servers are reached only over TLS).
iniciar_ftp_demo() {
  local implantacao="$1/FTPTamaskel.deploy" endereco
  bash "$RAIZ/tests/peers/ftp.sh" start "$DEMO/peers" >/dev/null
  endereco="localhost:$(valor_peer ftp FTP_PORTA_EXPLICITO)"
  definir_chave "$implantacao" FTP Host "$endereco"
  definir_chave "$implantacao" FTP HostAlternativo "$endereco"
  definir_chave "$implantacao" FTP Usuario "$(valor_peer ftp FTP_USUARIO)"
  definir_chave "$implantacao" FTP Senha "$(valor_peer ftp FTP_SENHA_USUARIO)"
  definir_chave "$implantacao" FTP CertificadoCA "$(valor_peer ftp FTP_CA)"
  echo "FTP de demonstração em $endereco, TLS explícito (pasta $(valor_peer ftp FTP_HOME))"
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
  local implantacao="$1/FTPTamaskel.deploy" servico chave
  # The user's settings and tokens live in the user's own folders, as the program keeps them.
  local configuracao="${XDG_CONFIG_HOME:-$HOME/.config}/Tamaskel/FTPTamaskel/FTPTamaskel.tmk"
  local dados="${XDG_DATA_HOME:-$HOME/.local/share}/Tamaskel/FTPTamaskel"
  mkdir -p "$(dirname "$configuracao")"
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
  rm -f "$dados"/TamaskelCloud*.tc
  servico="$(valor_peer nuvem NUVEM_DROPBOX)"
  echo "Cloud de demonstração: Dropbox, Google Drive e OneDrive simulados ($servico e vizinhos);"
  echo "  a página Configurações > Cloud já tem a chave aceita; Conectar > Cloud abre o navegador."
}

parar_demo() {
  bash "$RAIZ/tests/peers/ftp.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/smtp.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/encurtador.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/nuvem.sh" stop "$DEMO/peers" || true
  bash "$RAIZ/tests/peers/firebird.sh" stop "$DEMO/peers" || true
}
