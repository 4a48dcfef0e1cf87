#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own (three CTest entries, in this order):
#   instalacao.sh instalar PREFIXO PROGRAMA INSTALADOR VERSAO   fresh prefix, silent install
#   instalacao.sh rodar PREFIXO PROGRAMA                        the installed program starts,
#                                                               identifies the system, closes
#   instalacao.sh ponta PREFIXO PROGRAMA TESTE.exe              the test program, copied beside
#                                                               the installed program, runs there
#   instalacao.sh desinstalar PREFIXO PROGRAMA                  silent uninstall; the user's
#                                                               files stay
# PROGRAMA is the program folder the installer was made of (what must be installed).
set -euo pipefail
[ $# -ge 3 ] || { echo "uso: instalacao.sh instalar|rodar|desinstalar PREFIXO PROGRAMA ..." >&2; exit 2; }
modo=$1
export WINEPREFIX=$2
programa=$3
shift 3
aqui="$(cd "$(dirname "$0")" && pwd)"
readonly WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No Wine process outlives a step.
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT

instalado="$WINEPREFIX/drive_c/Program Files/Tamaskel/FTPTamaskel"
exe_instalado='C:\Program Files\Tamaskel\FTPTamaskel\FTPTamaskel.exe'
atalho="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Utilitário FTP Tamaskel.lnk"
chave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\FTPTamaskel'

falharam=0
verificar() {
  local nome=$1
  shift
  if "$@"; then
    echo "ok: $nome"
  else
    echo "FALHOU: $nome"
    falharam=$((falharam + 1))
  fi
}
nao() { ! "$@"; }
rodar() { timeout 180 "$WINE" "$@" </dev/null; }
# The installer and the uninstaller return before their work is done: wait for every process.
esperar() { timeout 120 "$WINESERVER" -w; }

# Every file of the program folder, byte for byte, at the installed place.
tudo_instalado() {
  local relativo
  while IFS= read -r relativo; do
    cmp -s "$programa/$relativo" "$instalado/$relativo" || { echo "  falta ou difere: $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n')
}
nada_instalado() {
  local relativo
  while IFS= read -r relativo; do
    [ ! -e "$instalado/$relativo" ] || { echo "  restou $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n'; echo desinstalar.exe)
}
valor_registro() { rodar reg query "$chave" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'; }
# The VERSIONINFO resource holds the version as UTF-16 text.
versao_no_recurso() {
  wrestool -x --raw --type=16 "$instalado/FTPTamaskel.exe" | iconv -f UTF-16LE -t UTF-8 -c | grep -qF "$1"
}
tem_icone() { wrestool -l --type=14 "$instalado/FTPTamaskel.exe" | grep -q "name='IDI_ICON1'"; }

case "$modo" in
  instalar)
    [ $# -eq 2 ] || { echo "uso: instalacao.sh instalar PREFIXO PROGRAMA INSTALADOR VERSAO" >&2; exit 2; }
    instalador=$1
    versao=$2
    [ -f "$instalador" ] || { echo "instalador não encontrado: $instalador (rode scripts/windows)" >&2; exit 1; }
    # A new prefix each run: what an earlier run installed must not count.
    rm -rf "$WINEPREFIX"
    bash "$aqui/../wine.sh" "$WINE" "$WINEPREFIX" cmd /c exit 0
    verificar "nenhum fbclient.dll no prefixo" \
      test -z "$(find "$WINEPREFIX/drive_c" -iname fbclient.dll -print -quit)"
    rodar "$instalador" /S
    esperar
    verificar "instalação silenciosa pôs o programa em C:\\Program Files\\Tamaskel\\FTPTamaskel" tudo_instalado
    verificar "FTPTamaskel.deploy ao lado do programa" test -f "$instalado/FTPTamaskel.deploy"
    verificar "desinstalador instalado" test -f "$instalado/desinstalar.exe"
    verificar "atalho no menu Iniciar" test -f "$atalho"
    verificar "Adicionar/Remover Programas com a versão $versao" test "$(valor_registro DisplayVersion)" = "$versao"
    verificar "recurso de versão $versao no programa" versao_no_recurso "$versao"
    verificar "ícone no programa" tem_icone
    ;;
  rodar)
    # Beside the program, the ini file of one of the maker's systems, as its installer leaves it.
    : >"$instalado/qmrt.ini"
    saida="$(TMK_FECHAR_APOS_IDENTIFICAR=1 rodar "$exe_instalado" 2>/dev/null | tr -d '\r')" && codigo=0 || codigo=$?
    rm -f "$instalado/qmrt.ini"
    echo "$saida" | sed 's/^/  | /'
    verificar "programa instalado terminou com código 0 (foi $codigo)" test "$codigo" -eq 0
    verificar "sistema QMRT identificado" grep -qx 'Sistema QMRT identificado' <<<"$saida"
    ;;
  ponta)
    [ $# -eq 1 ] || { echo "uso: instalacao.sh ponta PREFIXO PROGRAMA TESTE.exe" >&2; exit 2; }
    teste="$(basename "$1")"
    install -m 755 "$1" "$instalado/$teste"
    rodar "C:\\Program Files\\Tamaskel\\FTPTamaskel\\$teste" && codigo=0 || codigo=$?
    rm -f "$instalado/$teste"
    verificar "$teste ao lado do programa instalado (código $codigo)" test "$codigo" -eq 0
    ;;
  desinstalar)
    # What an older version kept beside itself: the settings and a drive's tokens.
    proprios=("$instalado/FTPTamaskel.tmk" "$instalado/TamaskelCloudDB.tc")
    for arquivo in "${proprios[@]}"; do printf '[FTP]\r\nSENHA=segredo\r\n' >"$arquivo"; done
    rodar "$instalado/desinstalar.exe" /S
    esperar
    verificar "desinstalação silenciosa removeu o que instalou" nada_instalado
    verificar "atalho removido" test ! -e "$atalho"
    verificar "registro removido" nao test -n "$(valor_registro DisplayName)"
    for arquivo in "${proprios[@]}"; do
      verificar "$(basename "$arquivo") do usuário ficou" test -f "$arquivo"
    done
    ;;
  *)
    echo "modo desconhecido: $modo" >&2
    exit 2
    ;;
esac
[ "$falharam" -eq 0 ]
