#!/usr/bin/env bash
# A vsftpd server (Debian's, run directly) on loopback, for the tests and bench/run:
#   vsftpd.sh start PASTA   starts it and writes PASTA/vsftpd.env
#   vsftpd.sh stop PASTA    stops it
# Explicit TLS is offered, not required (VSFTPD_TLS=NO in the environment: not offered); passive
# data connections open on loopback. It presents a certificate for "localhost" signed by a CA made
# here; data connections must resume the control connection's TLS session, vsftpd's default.
# Users: "usuario" (full rights) and "leitor" (read only), both in the same home folder. Each
# transfer is logged with its byte count. Logins are virtual: vsftpd maps them to the system user
# "ftp" and checks their passwords through a PAM service of its own whose password file lives
# here; no system account is made or changed.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=comum.sh
source "$(dirname "${BASH_SOURCE[0]}")/comum.sh"

readonly USUARIO_SISTEMA=ftp
readonly TLS="${VSFTPD_TLS:-YES}"
# Where vsftpd as root drops into before it serves a session; Debian's package makes it.
readonly PASTA_VAZIA=/var/run/vsftpd/empty

# PAM reads its services from one system folder: one service per state folder, so peers of
# several build folders never share a password file.
servico_pam() { echo "tmk-vsftpd-$(printf '%s' "$RAIZ" | md5sum | cut -c1-12)"; }

roda_vsftpd() {
  [ -n "${1:-}" ] && tr '\0' ' ' 2>/dev/null <"/proc/$1/cmdline" | grep -qF "$RAIZ/vsftpd.conf"
}

parar() {
  parar_servidor VSFTPD_PID 50 roda_vsftpd
  rm -f "/etc/pam.d/$(servico_pam)"
}

porta_livre() {
  "$PYTHON" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

atende() {
  "$PYTHON" -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 1).close()' \
    "$1" 2>/dev/null
}

# NOME:hash lines for pam_pwdfile; the passwords come in the environment variables named.
gravar_senhas() {
  local usuario variavel
  umask 077
  for usuario in "$@"; do
    variavel="SENHA_${usuario^^}"
    printf '%s:%s\n' "$usuario" "$(openssl passwd -6 -stdin <<<"${!variavel}")"
  done >"$RAIZ/senhas"
}

gravar_servico_pam() {
  cat >"/etc/pam.d/$(servico_pam)" <<FIM
auth required pam_pwdfile.so pwdfile=$RAIZ/senhas
account required pam_permit.so
session required pam_permit.so
FIM
}

gravar_configuracao() {
  mkdir -p "$RAIZ/usuarios"
  echo "write_enable=NO" >"$RAIZ/usuarios/leitor"
  # Containers refuse the namespaces and the seccomp filter vsftpd sets up for each session.
  cat >"$RAIZ/vsftpd.conf" <<FIM
listen=YES
listen_address=127.0.0.1
listen_port=$1
background=NO
anonymous_enable=NO
local_enable=YES
guest_enable=YES
guest_username=$USUARIO_SISTEMA
virtual_use_local_privs=YES
user_config_dir=$RAIZ/usuarios
write_enable=YES
local_umask=022
local_root=$RAIZ/home
chroot_local_user=YES
allow_writeable_chroot=YES
hide_ids=YES
pam_service_name=$(servico_pam)
secure_chroot_dir=$PASTA_VAZIA
nopriv_user=nobody
isolate=NO
isolate_network=NO
seccomp_sandbox=NO
connect_from_port_20=NO
ssl_enable=$TLS
force_local_logins_ssl=NO
force_local_data_ssl=NO
require_ssl_reuse=YES
ssl_ciphers=HIGH
rsa_cert_file=$RAIZ/tls/servidor.crt
rsa_private_key_file=$RAIZ/tls/servidor.key
xferlog_enable=YES
vsftpd_log_file=$RAIZ/vsftpd.log
FIM
}

iniciar() {
  [ "$(id -u)" -eq 0 ] || falhar "vsftpd serve logins só quando iniciado como root"
  parar
  rm -rf "$RAIZ"
  mkdir -p "$RAIZ/home" "$PASTA_VAZIA"
  chown "$USUARIO_SISTEMA" "$RAIZ/home"
  runuser -u "$USUARIO_SISTEMA" -- test -w "$RAIZ/home" ||
    falhar "o usuário $USUARIO_SISTEMA não chega a $RAIZ/home: as pastas acima dela devem ser abertas a todos"
  criar_certificados "CA de teste vsftpd Tamaskel"
  SENHA_USUARIO="$(senha)"
  SENHA_LEITOR="$(senha)"
  gravar_senhas usuario leitor
  gravar_servico_pam
  local porta
  porta="$(porta_livre)"
  gravar_configuracao "$porta"
  (exec setsid vsftpd "$RAIZ/vsftpd.conf" </dev/null >"$RAIZ/saida.log" 2>&1) &
  local pid=$!
  esperar_servidor "$pid" "o vsftpd terminou ao iniciar; veja $RAIZ/saida.log" \
    "o vsftpd não abriu a porta" atende "$porta"
  {
    printf 'VSFTPD_PORTA=%s\n' "$porta"
    printf 'VSFTPD_USUARIO=usuario\nVSFTPD_SENHA_USUARIO=%s\n' "$SENHA_USUARIO"
    printf 'VSFTPD_LEITOR=leitor\nVSFTPD_SENHA_LEITOR=%s\n' "$SENHA_LEITOR"
    printf 'VSFTPD_HOME=%s\nVSFTPD_CA=%s\n' "$RAIZ/home" "$RAIZ/tls/ca.pem"
    printf 'VSFTPD_LOG=%s\n' "$RAIZ/vsftpd.log"
    printf 'VSFTPD_PID=%s\n' "$pid"
  } | gravar_ambiente
  echo "vsftpd de teste em 127.0.0.1:$porta (pid $pid)"
}

executar_peer vsftpd "$@"
