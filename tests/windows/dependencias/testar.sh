#!/usr/bin/env bash
# Proves the Windows dependencies and the installer (run by `scripts/windows testar-dependencias`):
# builds dependencias.exe against them, gathers its DLLs, runs it under Wine against archives made
# here and a loopback FTPS server, then installs it with the NSIS installer, runs it from Program
# Files and uninstalls it, all in a private Wine prefix.
#   testar.sh TOOLCHAIN SAIDA
set -euo pipefail
[ $# -eq 2 ] || { echo "uso: testar.sh TOOLCHAIN SAIDA" >&2; exit 2; }
toolchain=$1
saida=$2
aqui="$(cd "$(dirname "$0")" && pwd)"
raiz="$(cd "$aqui/../../.." && pwd)"
readonly WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver
readonly PYTHON=/usr/bin/python3
export WINEPREFIX="$saida/prefixo-wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine passes QT_* variables on only under these names.
export WINEQT_QPA_PLATFORM=offscreen WINEQT_QPA_FONTDIR='Z:\usr\share\fonts\truetype\dejavu'

passaram=0
falharam=0
verificar() {
  local nome=$1
  shift
  if "$@"; then
    passaram=$((passaram + 1))
    echo "ok: $nome"
  else
    falharam=$((falharam + 1))
    echo "FALHOU: $nome"
  fi
}

caminho_windows() { echo "Z:${1//\//\\}"; }

peers="$saida/peers"
encerrar() {
  bash "$raiz/tests/peers/ftp.sh" stop "$peers" >/dev/null 2>&1 || true
  "$WINESERVER" -k 2>/dev/null || true
}
trap encerrar EXIT

echo "== Compilando o programa de teste"
# Afresh: the dependency folders found last time may belong to older recipes.
rm -rf "$saida/compilacao"
mkdir -p "$saida"
cmake -S "$aqui" -B "$saida/compilacao" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" >"$saida/cmake.log" 2>&1 ||
  { cat "$saida/cmake.log" >&2; exit 1; }
cmake --build "$saida/compilacao" --parallel "${TMK_TAREFAS:-$(nproc)}"

echo "== Juntando as DLLs"
programa="$saida/programa"
rm -rf "$programa"
mkdir -p "$programa"
cp "$saida/compilacao/dependencias.exe" "$programa/"
cp "$raiz/deploy/FTPTamaskel.deploy" "$programa/"
"$raiz/scripts/windows" coletar "$programa"
for arquivo in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll Qt6Network.dll Qt6Sql.dll libstdc++-6.dll \
  libgcc_s_seh-1.dll libwinpthread-1.dll zlib1.dll libcrypto-3-x64.dll libssl-3-x64.dll \
  libcurl.dll libarchive.dll liblzma.dll libzip.dll platforms/qwindows.dll \
  platforms/qoffscreen.dll sqldrivers/qsqlibase.dll styles/qwindowsvistastyle.dll \
  imageformats/qico.dll tls/qschannelbackend.dll; do
  verificar "$arquivo ao lado do programa" test -f "$programa/$arquivo"
done
verificar "qsqlibase.dll importa fbclient.dll" \
  bash -c "x86_64-w64-mingw32-objdump -p '$programa/sqldrivers/qsqlibase.dll' | grep -qi 'DLL Name: fbclient.dll'"

echo "== Arquivos compactados de teste"
dados="$saida/dados"
rm -rf "$dados"
mkdir -p "$dados/originais/banco"
# Compressible, but not trivially so: text lines with counters.
"$PYTHON" -c '
import sys
with open(sys.argv[1], "w") as f:
    for i in range(20000):
        f.write(f"registro {i:06d} cidade SAO_PAULO-SP valor {i * 7919 % 100003}\n")
' "$dados/originais/banco/QMRT2024.FBK"
printf 'Backup do banco de dados.\r\n' >"$dados/originais/leia-me.txt"
(
  cd "$dados/originais"
  zip -q -r -X ../deflate.zip banco leia-me.txt
  zip -q -r -X -Z bzip2 ../bzip2.zip banco leia-me.txt
  7z a -bd -bso0 -tzip -mm=LZMA ../lzma.zip banco leia-me.txt
  7z a -bd -bso0 -m0=LZMA ../lzma.7z banco leia-me.txt
  7z a -bd -bso0 -m0=LZMA2 ../lzma2.7z banco leia-me.txt
  7z a -bd -bso0 -m0=BZip2 ../bzip2.7z banco leia-me.txt
)
# A 7z whose header is itself compressed (kEncodedHeader, 0x17) with LZMA (coder 03 01 01) can be
# listed only by a libarchive built with liblzma; 7z does so by default whatever the files' coder.
cabecalho_lzma() {
  "$PYTHON" - "$1" <<'EOF'
import struct, sys
dados = open(sys.argv[1], "rb").read()
deslocamento, tamanho = struct.unpack_from("<QQ", dados, 12)
cabecalho = dados[32 + deslocamento:32 + deslocamento + tamanho]
sys.exit(0 if cabecalho[:1] == b"\x17" and b"\x03\x01\x01" in cabecalho else 1)
EOF
}
for arquivo in "$dados"/*.7z; do
  verificar "$(basename "$arquivo") tem o cabeçalho comprimido com LZMA" cabecalho_lzma "$arquivo"
done

echo "== Servidor FTPS (pyftpdlib) em 127.0.0.1"
bash "$raiz/tests/peers/ftp.sh" start "$peers" >/dev/null
# shellcheck source=/dev/null
source "$peers/ftp.env"
echo conteudo >"$FTP_HOME/lista-teste.txt"
# Passed through the environment, as the server's password must not show in a command line.
export TMK_FTP_PORTA="$FTP_PORTA_EXPLICITO" TMK_FTP_USUARIO="$FTP_USUARIO"
TMK_FTP_CA="$(caminho_windows "$FTP_CA")"
export TMK_FTP_SENHA="$FTP_SENHA_USUARIO" TMK_FTP_CA
export TMK_FTP_ARQUIVO=lista-teste.txt

echo "== Prefixo do Wine"
# A new one each run: what an earlier run installed must not count for this one.
rm -rf "$WINEPREFIX"
bash "$raiz/tests/windows/wine.sh" "$WINE" "$WINEPREFIX" cmd /c exit 0
verificar "nenhum fbclient.dll no prefixo" \
  test -z "$(find "$WINEPREFIX/drive_c" -iname fbclient.dll -print -quit)"

rodar() { timeout 180 "$WINE" "$@" </dev/null; }

echo "== Sem fbclient.dll"
verificar "programa de teste, sem fbclient.dll" \
  rodar "$programa/dependencias.exe" "$(caminho_windows "$dados")" --fbclient ausente

echo "== Com um fbclient.dll substituto ao lado"
com_fbclient="$saida/programa-com-fbclient"
rm -rf "$com_fbclient"
cp -r "$programa" "$com_fbclient"
cp "$saida/compilacao/substituto/fbclient.dll" "$com_fbclient/"
verificar "programa de teste, com fbclient.dll" \
  rodar "$com_fbclient/dependencias.exe" "$(caminho_windows "$dados")" --fbclient presente

echo "== Instalador"
rsvg-convert -w 256 -h 256 -o "$saida/icone-256.png" "$raiz/packaging/br.com.tamaskel.ftptamaskel.svg"
rsvg-convert -w 32 -h 32 -o "$saida/icone-32.png" "$raiz/packaging/br.com.tamaskel.ftptamaskel.svg"
icotool -c -o "$saida/icone.ico" "$saida/icone-32.png" -r "$saida/icone-256.png"
"$raiz/scripts/windows" instalador "$programa" "$saida/instalar-teste.exe" 1.2.0.14 \
  "$saida/icone.ico" dependencias.exe

instalado="$WINEPREFIX/drive_c/Program Files/Tamaskel/FTPTamaskel"
atalho="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Utilitário FTP Tamaskel.lnk"
chave='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\FTPTamaskel'
# The installer and the uninstaller end before their work does: wait for every Wine process.
rodar "$saida/instalar-teste.exe" /S
timeout 120 "$WINESERVER" -w

todos_instalados() {
  local relativo
  while IFS= read -r relativo; do
    [ -f "$instalado/$relativo" ] || { echo "  falta $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n')
}
verificar "instalação silenciosa pôs tudo em C:\\Program Files\\Tamaskel\\FTPTamaskel" todos_instalados
verificar "desinstalador instalado" test -f "$instalado/desinstalar.exe"
verificar "atalho no menu Iniciar" test -f "$atalho"
registrado() { rodar reg query "$chave" /v DisplayName >/dev/null 2>&1; }
nao() { ! "$@"; }
verificar "registrado em Adicionar/Remover Programas" registrado
# Wine keeps the registry as text, a non-ASCII character as \x and its code.
verificar "nome com acento no registro" grep -qF 'Utilit\xe1rio FTP Tamaskel' "$WINEPREFIX/system.reg"
verificar "programa instalado roda de Program Files" \
  rodar 'C:\Program Files\Tamaskel\FTPTamaskel\dependencias.exe' "$(caminho_windows "$dados")" \
  --fbclient ausente

# What the user has: settings in %LOCALAPPDATA%, and a settings file of an older version beside
# the program. The uninstaller must leave both.
local_usuario="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local/Tamaskel/FTPTamaskel"
mkdir -p "$local_usuario"
echo "[FTP]" >"$local_usuario/FTPTamaskel.tmk"
echo "[FTP]" >"$instalado/FTPTamaskel.tmk"

rodar 'C:\Program Files\Tamaskel\FTPTamaskel\desinstalar.exe' /S
timeout 120 "$WINESERVER" -w

nada_instalado_restou() {
  local relativo
  while IFS= read -r relativo; do
    [ ! -e "$instalado/$relativo" ] || { echo "  restou $relativo" >&2; return 1; }
  done < <(cd "$programa" && find . -type f -printf '%P\n'; echo desinstalar.exe)
}
verificar "desinstalação silenciosa removeu o que instalou" nada_instalado_restou
verificar "atalho removido" test ! -e "$atalho"
verificar "registro removido" nao registrado
verificar "configurações em %LOCALAPPDATA% ficaram" test -f "$local_usuario/FTPTamaskel.tmk"
verificar "arquivo do usuário ao lado do programa ficou" test -f "$instalado/FTPTamaskel.tmk"

echo "$passaram passed, $falharam failed"
[ "$falharam" -eq 0 ]
