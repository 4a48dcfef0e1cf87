#!/usr/bin/env bash
# The Windows installer under Wine, in a prefix of its own, beside a maker's system (C:\Tamaskel\QMRT,
# with its ini file and its own 32-bit Firebird client); drive Z: (the Linux root) is not a fixed
# drive there, so the installer's search sees the prefix's C: only. CTest entries, in this order:
#   instalacao.sh instalar PREFIXO PROGRAMA INSTALADOR VERSAO FBCLIENT32
#                                         fresh prefix, silent install without /D=: it lands in
#                                         the system's folder
#   instalacao.sh rodar PREFIXO PROGRAMA  the installed program starts, identifies the system,
#                                         closes
#   instalacao.sh cliente PREFIXO PROGRAMA TESTE_IDENTITY.exe FBCLIENT
#                                         the identity step beside the installed program, with
#                                         the system's 32-bit client and with the stand-in client
#                                         FBCLIENT in Firebird's default instance
#   instalacao.sh ponta PREFIXO PROGRAMA TESTE.exe
#                                         the test program, copied beside the installed program,
#                                         runs there
#   instalacao.sh desinstalar PREFIXO PROGRAMA
#                                         silent uninstall; the system's and the user's files stay
#   instalacao.sh escolhida PREFIXO PROGRAMA INSTALADOR FBCLIENT32 JANELA.exe
#                                         another fresh prefix: the folder page at the system
#                                         found, the warning for a folder without a system (no,
#                                         then yes), /D= silent, a folder holding a file named as
#                                         one of the program's refused (an update allowed), and
#                                         without a system within reach Program Files
# PROGRAMA is the program folder the installer was made of (what must be installed).
set -euo pipefail
[ $# -ge 3 ] || { echo "uso: instalacao.sh MODO PREFIXO PROGRAMA ..." >&2; exit 2; }
modo=$1
export WINEPREFIX=$2
programa=$3
shift 3
aqui="$(cd "$(dirname "$0")" && pwd)"
readonly WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No Wine process outlives a step.
trap '"$WINESERVER" -k 2>/dev/null || true' EXIT

c="$WINEPREFIX/drive_c"
sistema="$c/Tamaskel/QMRT"
instalado="$sistema"
exe_instalado='C:\Tamaskel\QMRT\FTPTamaskel.exe'
padrao="$c/Program Files/Tamaskel/FTPTamaskel"
atalho="$c/ProgramData/Microsoft/Windows/Start Menu/Programs/Utilitário FTP Tamaskel.lnk"
chave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\FTPTamaskel'
# The system's own files, which the installer and the uninstaller leave as they are.
arquivos_sistema=(qmrt.ini QMRT.exe fbclient.dll)
chave_firebird='HKLM\SOFTWARE\Firebird Project\Firebird Server\Instances'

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

# Every file of the program folder, byte for byte, in the folder given.
tudo_instalado() {
  local pasta=$1 relativo
  while IFS= read -r relativo; do
    cmp -s "$programa/$relativo" "$pasta/$relativo" || { echo "  falta ou difere: $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n')
}
nada_instalado() {
  local pasta=$1 relativo
  while IFS= read -r relativo; do
    [ ! -e "$pasta/$relativo" ] || { echo "  restou $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n'; echo desinstalar.exe)
}
# A fresh prefix where Z: is a network drive, which the installer does not search.
prefixo_novo() {
  rm -rf "$WINEPREFIX"
  bash "$aqui/../wine.sh" "$WINE" "$WINEPREFIX" cmd /c exit 0
  rodar reg add 'HKLM\Software\Wine\Drives' /v z: /d network /f >/dev/null
  "$WINESERVER" -k 2>/dev/null || true
}
# A maker's system as its installer leaves it, and a second one deeper in Program Files, which
# the search reaches later.
criar_sistema() {
  local fbclient32=$1
  mkdir -p "$sistema" "$c/Program Files/Tamaskel/ZEV"
  printf '[QMRT]\r\nServidor=localhost\r\n' >"$sistema/qmrt.ini"
  printf 'MZ sistema QMRT\r\n' >"$sistema/QMRT.exe"
  install -m 644 "$fbclient32" "$sistema/fbclient.dll"
  cp -a "$sistema" "$WINEPREFIX/sistema-original"
  : >"$c/Program Files/Tamaskel/ZEV/zevcon.ini"
}
sistema_intacto() {
  local arquivo
  for arquivo in "${arquivos_sistema[@]}"; do
    cmp -s "$WINEPREFIX/sistema-original/$arquivo" "$sistema/$arquivo" ||
      { echo "  mudou ou sumiu: $arquivo" >&2; return 1; }
  done
}
# /D= comes last, as NSIS wants it.
instalar_silencioso() { rodar "$1" /S "${@:2}"; esperar; }
desinstalar_silencioso() { rodar "$1\\desinstalar.exe" /S; esperar; }
valor_registro() { rodar reg query "$chave" /v "$1" 2>/dev/null | tr -d '\r' | awk -v v="$1" '$1 == v { print $3 }'; }
# The VERSIONINFO resource holds the version as UTF-16 text.
versao_no_recurso() {
  wrestool -x --raw --type=16 "$instalado/FTPTamaskel.exe" | iconv -f UTF-16LE -t UTF-8 -c | grep -qF "$1"
}
tem_icone() { wrestool -l --type=14 "$instalado/FTPTamaskel.exe" | grep -q "name='IDI_ICON1'"; }

case "$modo" in
  instalar)
    [ $# -eq 3 ] || { echo "uso: instalacao.sh instalar PREFIXO PROGRAMA INSTALADOR VERSAO FBCLIENT32" >&2; exit 2; }
    instalador=$1
    versao=$2
    [ -f "$instalador" ] || { echo "instalador não encontrado: $instalador (rode scripts/windows)" >&2; exit 1; }
    # A new prefix each run: what an earlier run installed must not count.
    prefixo_novo
    verificar "nenhum fbclient.dll no prefixo" test -z "$(find "$c" -iname fbclient.dll -print -quit)"
    criar_sistema "$3"
    instalar_silencioso "$instalador"
    verificar "instalação silenciosa sem /D= pôs o programa na pasta do sistema, C:\\Tamaskel\\QMRT" \
      tudo_instalado "$instalado"
    verificar "nada em Program Files" test ! -e "$padrao"
    verificar "arquivos do sistema intactos" sistema_intacto
    verificar "FTPTamaskel.deploy ao lado do programa" test -f "$instalado/FTPTamaskel.deploy"
    verificar "desinstalador instalado" test -f "$instalado/desinstalar.exe"
    verificar "atalho no menu Iniciar" test -f "$atalho"
    verificar "Adicionar/Remover Programas com a versão $versao" test "$(valor_registro DisplayVersion)" = "$versao"
    verificar "Adicionar/Remover Programas com a pasta do sistema" \
      test "$(valor_registro InstallLocation)" = 'C:\Tamaskel\QMRT'
    verificar "recurso de versão $versao no programa" versao_no_recurso "$versao"
    verificar "ícone no programa" tem_icone
    ;;
  rodar)
    saida="$(TMK_FECHAR_APOS_IDENTIFICAR=1 rodar "$exe_instalado" 2>/dev/null | tr -d '\r')" && codigo=0 || codigo=$?
    echo "$saida" | sed 's/^/  | /'
    verificar "programa instalado terminou com código 0 (foi $codigo)" test "$codigo" -eq 0
    verificar "sistema QMRT identificado" grep -qx 'Sistema QMRT identificado' <<<"$saida"
    ;;
  cliente)
    [ $# -eq 2 ] || { echo "uso: instalacao.sh cliente PREFIXO PROGRAMA TESTE_IDENTITY.exe FBCLIENT" >&2; exit 2; }
    teste="$(basename "$1")"
    install -m 755 "$1" "$instalado/$teste"
    # The status line of the identity step, run beside the installed program.
    linha_status() {
      rodar "C:\\Tamaskel\\QMRT\\$teste" --gtest_filter=ClienteFirebirdWindows.LinhaDoStatus 2>/dev/null |
        tr -d '\r' | sed -n 's/^status: //p'
    }
    # Firebird's default instance in one registry view (64 or 32), its client in PASTA.
    instancia() {
      local vista=$1 pasta=$2 unix
      unix="$c/${pasta#C:\\}"
      unix="${unix//\\//}"
      rodar reg delete "$chave_firebird" /f /reg:64 >/dev/null 2>&1 || true
      rodar reg delete "$chave_firebird" /f /reg:32 >/dev/null 2>&1 || true
      rodar reg add "$chave_firebird" /v DefaultInstance /d "${pasta%\\bin}" /f "/reg:$vista" >/dev/null
      install -D -m 644 "$fbclient" "$unix/fbclient.dll"
    }
    fbclient=$2
    status="$(linha_status)"
    echo "  | $status"
    verificar "o cliente de 32 bits ao lado do programa de 64 é nomeado" test "$status" = \
      'O cliente do Firebird em C:\Tamaskel\QMRT é de 32 bits; esta versão do utilitário é de 64 bits.'
    for caso in '64 C:\Program Files\Firebird\Firebird_3_0' '32 C:\Firebird\Firebird_2_5\bin'; do
      vista=${caso%% *}
      pasta=${caso#* }
      instancia "$vista" "$pasta"
      status="$(linha_status)"
      echo "  | $status"
      verificar "o cliente da instância padrão (vista de $vista bits) é o usado" \
        grep -qF "substituto do fbclient: banco não aberto ($pasta\\fbclient.dll)" <<<"$status"
    done
    rodar reg delete "$chave_firebird" /f /reg:32 >/dev/null
    rm -rf "$c/Program Files/Firebird" "$c/Firebird" "$instalado/${teste:?}"
    ;;
  ponta)
    [ $# -eq 1 ] || { echo "uso: instalacao.sh ponta PREFIXO PROGRAMA TESTE.exe" >&2; exit 2; }
    teste="$(basename "$1")"
    install -m 755 "$1" "$instalado/$teste"
    rodar "C:\\Tamaskel\\QMRT\\$teste" && codigo=0 || codigo=$?
    rm -f "$instalado/$teste"
    verificar "$teste ao lado do programa instalado (código $codigo)" test "$codigo" -eq 0
    ;;
  desinstalar)
    # What an older version kept beside itself: the settings and a drive's tokens.
    proprios=("$instalado/FTPTamaskel.tmk" "$instalado/TamaskelCloudDB.tc")
    for arquivo in "${proprios[@]}"; do printf '[FTP]\r\nSENHA=segredo\r\n' >"$arquivo"; done
    desinstalar_silencioso 'C:\Tamaskel\QMRT'
    verificar "desinstalação silenciosa removeu o que instalou" nada_instalado "$instalado"
    verificar "arquivos do sistema intactos" sistema_intacto
    verificar "atalho removido" test ! -e "$atalho"
    verificar "registro removido" nao test -n "$(valor_registro DisplayName)"
    for arquivo in "${proprios[@]}"; do
      verificar "$(basename "$arquivo") do usuário ficou" test -f "$arquivo"
    done
    ;;
  escolhida)
    [ $# -eq 3 ] || { echo "uso: instalacao.sh escolhida PREFIXO PROGRAMA INSTALADOR FBCLIENT32 JANELA.exe" >&2; exit 2; }
    instalador=$1
    janela=$3
    prefixo_novo
    criar_sistema "$2"
    # The installer's pages, with nobody at the keyboard: JANELA.exe waits for a window holding a
    # text, prints that text and clicks the button of the ID given (1 next, 6 yes, 7 no).
    clicar() { rodar "$janela" "$@" 2>/dev/null | tr -d '\r'; }
    concluir() { test "$(clicar 'Completa' 1)" != ''; }
    aviso='A pasta escolhida não tem o arquivo de configuração de nenhum sistema Tamaskel: o utilitário não saberá quem é o cliente. Instalar mesmo assim?'

    rodar "$instalador" &
    verificar "a página da pasta começa na do sistema achado" test "$(clicar 'C:\Tamaskel\QMRT' 1)" = 'C:\Tamaskel\QMRT'
    verificar "a pasta do sistema instala sem aviso" concluir
    wait
    esperar
    verificar "instalado na pasta do sistema" tudo_instalado "$sistema"
    desinstalar_silencioso 'C:\Tamaskel\QMRT'

    rodar "$instalador" '/D=C:\Outra\FTPTamaskel' &
    clicar 'C:\Outra\FTPTamaskel' 1 >/dev/null
    verificar "uma pasta sem sistema tem o aviso" test "$(clicar 'nenhum sistema Tamaskel' 7)" = "$aviso"
    sleep 1
    verificar "Não volta à página, nada instalado" test ! -e "$c/Outra"
    clicar 'C:\Outra\FTPTamaskel' 1 >/dev/null
    verificar "o aviso de novo" test "$(clicar 'nenhum sistema Tamaskel' 6)" = "$aviso"
    verificar "Sim instala" concluir
    wait
    esperar
    verificar "instalado na pasta escolhida" tudo_instalado "$c/Outra/FTPTamaskel"
    desinstalar_silencioso 'C:\Outra\FTPTamaskel'
    verificar "desinstalação removeu a pasta escolhida" test ! -e "$c/Outra/FTPTamaskel"

    # Silent, nothing is asked.
    instalar_silencioso "$instalador" '/D=C:\Outra\FTPTamaskel'
    verificar "silenciosa: /D= vence a pasta do sistema achado, sem aviso" tudo_instalado "$c/Outra/FTPTamaskel"
    verificar "nada na pasta do sistema" nada_instalado "$sistema"
    desinstalar_silencioso 'C:\Outra\FTPTamaskel'
    verificar "arquivos do sistema intactos" sistema_intacto

    # The system brings a file named as one of the program's: it is never replaced. An update of
    # the program installed there goes ahead.
    alheio="$(cd "$programa" && find . -maxdepth 1 -iname '*.dll' -printf '%P\n' | sort | head -n 1)"
    printf 'MZ do sistema\r\n' >"$sistema/$alheio"
    rodar "$instalador" /S && codigo=0 || codigo=$?
    esperar
    verificar "silenciosa recusada com código 2 (foi $codigo): a pasta tem o $alheio do sistema" test "$codigo" -eq 2
    verificar "o $alheio do sistema ficou" test "$(cat "$sistema/$alheio")" = $'MZ do sistema\r'
    verificar "nada instalado ao lado dele" test ! -e "$sistema/FTPTamaskel.exe"
    rm "$sistema/$alheio"
    instalar_silencioso "$instalador"
    instalar_silencioso "$instalador"
    verificar "atualização sobre a instalação do próprio utilitário" tudo_instalado "$sistema"
    desinstalar_silencioso 'C:\Tamaskel\QMRT'
    verificar "arquivos do sistema intactos" sistema_intacto

    # Systems only out of reach: three levels below C:\, three below Program Files.
    rm -rf "$c/Tamaskel" "$c/Program Files/Tamaskel"
    mkdir -p "$c/Sistemas/Tamaskel/QMRT" "$c/Program Files/Outro/Sistemas/ZEV"
    : >"$c/Sistemas/Tamaskel/QMRT/qmrt.ini"
    : >"$c/Program Files/Outro/Sistemas/ZEV/zevcon.ini"
    instalar_silencioso "$instalador"
    verificar "sem sistema ao alcance, em Program Files" tudo_instalado "$padrao"
    desinstalar_silencioso 'C:\Program Files\Tamaskel\FTPTamaskel'
    verificar "desinstalação removeu Program Files\\Tamaskel" test ! -e "$c/Program Files/Tamaskel"
    ;;
  *)
    echo "modo desconhecido: $modo" >&2
    exit 2
    ;;
esac
[ "$falharam" -eq 0 ]
