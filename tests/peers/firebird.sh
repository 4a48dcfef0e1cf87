#!/usr/bin/env bash
# A private Firebird 3 SuperServer on loopback for the test suite, apart from the system service.
#   firebird.sh start PASTA   starts it and writes PASTA/firebird.env
#                             (FB_PORTA, FB_SENHA_SYSDBA, FB_PID, FB_BACKUP: a backup made
#                             by gbak)
#   firebird.sh stop PASTA    stops it
# The database users of the maker's systems get the passwords of the sample deployment file.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly SERVIDOR=/usr/sbin/firebird
readonly BIBLIOTECA=/usr/lib/x86_64-linux-gnu/firebird/3.0
readonly SEGURANCA_PACOTE=/var/lib/firebird/3.0/system/security3.fdb
readonly SEGURANCA_SQL=/usr/share/firebird/3.0/security.sql
IMPLANTACAO="$(cd "$PEERS/../.." && pwd)/deploy/FTPTamaskel.deploy"
readonly IMPLANTACAO

# The value of a [BANCO] key of the deployment file (section and key names ignore case).
valor_banco() {
  tr -d '\r' <"$IMPLANTACAO" | awk -v chave="$1" '
    /^[ \t]*\[/ { secao = toupper($0); gsub(/[ \t\[\]]/, "", secao); next }
    secao == "BANCO" && index($0, "=") {
      nome = substr($0, 1, index($0, "=") - 1); gsub(/^[ \t]+|[ \t]+$/, "", nome)
      if (toupper(nome) == toupper(chave)) {
        valor = substr($0, index($0, "=") + 1); gsub(/^[ \t]+|[ \t]+$/, "", valor)
        print valor; exit
      }
    }'
}

# Text as an SQL string literal.
literal() { printf "'%s'" "${1//\'/\'\'}"; }

# Runs an isql script inside this instance's own engine (embedded), not through the network.
isql_embutido() {
  FIREBIRD="$RAIZ" FIREBIRD_LOCK="$RAIZ/lock" FIREBIRD_TMP="$RAIZ/tmp" \
    isql-fb -q -bail -user SYSDBA "$@"
}

# The pid is ours only while it runs this very executable.
roda_firebird() {
  [ -n "${1:-}" ] && [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$SERVIDOR" ]
}

parar() { parar_servidor FB_PID 100 roda_firebird; }

porta_aceita() { timeout 1 bash -c "exec 3<>/dev/tcp/127.0.0.1/$1" 2>/dev/null; }

porta_livre() {
  local porta
  for _ in $(seq 50); do
    porta=$((20000 + RANDOM % 40000))
    porta_aceita "$porta" || {
      echo "$porta"
      return 0
    }
  done
  falhar "nenhuma porta livre encontrada em 127.0.0.1"
}

# The package's security database, or one built from its script when that file is unreadable
# (it belongs to the firebird group).
preparar_seguranca() {
  if [ -r "$SEGURANCA_PACOTE" ]; then
    cp "$SEGURANCA_PACOTE" "$RAIZ/security3.fdb"
  else
    echo "create database '$RAIZ/security3.fdb';" | isql_embutido
    isql_embutido -i "$SEGURANCA_SQL" "$RAIZ/security3.fdb"
  fi
  chmod 0600 "$RAIZ/security3.fdb"
}

preparar_raiz() {
  local porta=$1
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ/lock" "$RAIZ/tmp" "$RAIZ/intl"
  for item in plugins lib UDF firebird.msg plugins.conf; do
    ln -s "$BIBLIOTECA/$item" "$RAIZ/$item"
  done
  # Reached through a link, the character sets module loads but defines no character set.
  cp "$BIBLIOTECA/intl/libfbintl.so" "$RAIZ/intl/"
  cat >"$RAIZ/firebird.conf" <<CONF
RemoteServicePort = $porta
RemoteBindAddress = 127.0.0.1
IpcName = FIREBIRD_TESTE_$porta
SecurityDatabase = $RAIZ/security3.fdb
TempDirectories = $RAIZ/tmp
ServerMode = Super
CONF
  cat >"$RAIZ/databases.conf" <<CONF
security.db = $RAIZ/security3.fdb
{
  RemoteAccess = false
}
CONF
  preparar_seguranca
}

# SYSDBA and the maker's users, written into the private security database before the server
# opens it.
criar_usuarios() {
  local senha_sysdba=$1 usuario chave senha
  {
    echo "create or alter user SYSDBA password $(literal "$senha_sysdba") using plugin Srp;"
    for par in KVXQMRT8:SenhaContabil KVXZEV:SenhaFolha KVXKOL:SenhaReceita; do
      usuario=${par%%:*}
      chave=${par#*:}
      senha="$(valor_banco "$chave")"
      [ -n "$senha" ] || falhar "[BANCO] $chave ausente em $IMPLANTACAO"
      echo "create or alter user $usuario password $(literal "$senha") using plugin Srp;"
    done
    echo "commit;"
  } | isql_embutido "$RAIZ/security3.fdb"
}

# A backup made by this Firebird's own gbak, for the tests that tell a backup by its header.
criar_backup_real() {
  echo "create database '$RAIZ/amostra.fdb'; create table amostra (n integer); commit;" |
    isql_embutido
  FIREBIRD="$RAIZ" FIREBIRD_LOCK="$RAIZ/lock" FIREBIRD_TMP="$RAIZ/tmp" \
    gbak -b -user SYSDBA "$RAIZ/amostra.fdb" "$RAIZ/amostra.fbk"
}

iniciar() {
  parar
  local porta senha pid
  porta="$(porta_livre)"
  senha="$(senha)"
  preparar_raiz "$porta"
  criar_usuarios "$senha"
  criar_backup_real
  FIREBIRD="$RAIZ" FIREBIRD_LOCK="$RAIZ/lock" FIREBIRD_TMP="$RAIZ/tmp" \
    setsid "$SERVIDOR" </dev/null >"$RAIZ/servidor.log" 2>&1 &
  pid=$!
  esperar_servidor "$pid" "o servidor terminou ao iniciar; veja $RAIZ/servidor.log" \
    "o servidor não aceitou conexões em 127.0.0.1:$porta" porta_aceita "$porta"
  printf 'FB_PORTA=%s\nFB_SENHA_SYSDBA=%s\nFB_PID=%s\nFB_BACKUP=%s\n' "$porta" "$senha" "$pid" \
    "$RAIZ/amostra.fbk" | gravar_ambiente
  echo "Firebird de teste em 127.0.0.1:$porta (pid $pid)"
}

executar_peer firebird "$@"
