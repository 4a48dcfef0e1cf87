#!/usr/bin/env bash
# Makes the Debian package of a finished build and checks it as a user meets it: its dependencies
# resolve on this system, it unpacks into a scratch root with the program, its link on the PATH,
# the desktop entry, the icon in every size and the AppStream metadata (both validated), and the
# program installed there starts offscreen, also as a user who is not root.
#   packaging/verificar.sh PASTA_DE_COMPILACAO
set -euo pipefail

readonly ID=br.com.tamaskel.ftptamaskel
# A program still running after this many seconds has started.
readonly SEGUNDOS_PARTIDA=5

falhar() {
  echo "verificar.sh: $*" >&2
  exit 1
}

cd "$1"
rm -rf pacote
cpack -G DEB >cpack.log 2>&1 || { cat cpack.log >&2; falhar "cpack falhou"; }
pacotes=(pacote/*.deb)
[ ${#pacotes[@]} -eq 1 ] || falhar "esperado um .deb em pacote/, há ${#pacotes[@]}"
deb="$(pwd)/${pacotes[0]}"
echo "pacote: $deb"
dpkg-deb --field "$deb" Package Version Depends
apt-get install --simulate --no-install-recommends "$deb" >/dev/null ||
  falhar "as dependências do pacote não se resolvem neste sistema"

raiz="$(mktemp -d)"
trap 'rm -rf "$raiz"' EXIT
dpkg-deb --extract "$deb" "$raiz"
for arquivo in usr/lib/ftptamaskel/FTPTamaskel usr/bin/ftptamaskel \
  "usr/share/applications/$ID.desktop" "usr/share/metainfo/$ID.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$ID.svg"; do
  [ -e "$raiz/$arquivo" ] || falhar "falta /$arquivo no pacote"
done
for lado in 16 24 32 48 64 128 256; do
  icone="$raiz/usr/share/icons/hicolor/${lado}x$lado/apps/$ID.png"
  file "$icone" | grep -q "PNG image data, $lado x $lado" || falhar "ícone ${lado}x$lado ausente ou errado"
done
desktop-file-validate "$raiz/usr/share/applications/$ID.desktop"
appstreamcli validate --no-net "$raiz/usr/share/metainfo/$ID.metainfo.xml"

# Starts the installed program offscreen with the given command prefix; it must still run when
# stopped.
iniciar() {
  local codigo=0
  "$@" env QT_QPA_PLATFORM=offscreen timeout "$SEGUNDOS_PARTIDA" "$raiz/usr/bin/ftptamaskel" ||
    codigo=$?
  [ "$codigo" -eq 124 ] || falhar "o programa instalado terminou com o código $codigo ao iniciar"
}
iniciar
echo "o programa instalado ainda rodava após ${SEGUNDOS_PARTIDA}s: iniciou"

# As root, the program starts again as nobody, with a home of its own, from a folder that user
# cannot write.
if [ "$(id -u)" -eq 0 ]; then
  casa="$(mktemp -d)"
  trap 'rm -rf "$raiz" "$casa"' EXIT
  chown nobody:nogroup "$casa"
  chmod 755 "$raiz"
  iniciar setpriv --reuid=nobody --regid=nogroup --clear-groups -- \
    env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$casa" XDG_RUNTIME_DIR="$casa"
  echo "o programa instalado iniciou como nobody"
fi
