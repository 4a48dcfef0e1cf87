# What the program's Windows build uses from the prepared dependencies: the toolchain file, the
# DLLs and plugins beside the executable, the installer.
# shellcheck shell=bash

# Qt plugins the program loads at run time, from the Qt folder.
PLUGINS_QT=(
  platforms/qwindows.dll platforms/qoffscreen.dll styles/qwindowsvistastyle.dll
  imageformats/qgif.dll imageformats/qico.dll imageformats/qjpeg.dll
  tls/qschannelbackend.dll tls/qcertonlybackend.dll
)
# Imported DLLs that are not shipped: the Firebird client is the client's own installation's.
DLLS_DE_FORA=(fbclient.dll)
# Windows' own DLLs, as Wine provides them.
DLLS_WINE=/usr/lib/x86_64-linux-gnu/wine/x86_64-windows

exigir_dependencias_prontas() {
  local nome
  for nome in "${DEPENDENCIAS[@]}"; do
    eh_do_sistema "$nome" && continue
    [ -f "$(pasta_dependencia "$nome")/.pronta" ] ||
      falhar "$nome-${HASH[$nome]} não está pronta: rode scripts/windows deps"
  done
}

# Writes SAIDA_WINDOWS/mingw-w64-programa.cmake (the toolchain file naming this checkout's
# dependency folders) and SAIDA_WINDOWS/qt-cmake (Qt's, chainloading that toolchain file).
escrever_toolchain_programa() {
  local nome pastas=() toolchain="$SAIDA_WINDOWS/mingw-w64-programa.cmake" qt
  exigir_dependencias_prontas
  for nome in "${DEPENDENCIAS[@]}"; do
    eh_do_sistema "$nome" || pastas+=("$(pasta_dependencia "$nome")")
  done
  qt="$(pasta_dependencia qt)"
  mkdir -p "$SAIDA_WINDOWS"
  {
    echo "# Written by scripts/windows deps for the recipes of $RAIZ."
    echo "set(TMK_QT_WINDOWS \"$qt\")"
    echo "set(TMK_DEPENDENCIAS_WINDOWS \"$(IFS=';' && echo "${pastas[*]}")\")"
    echo "include(\"$RAIZ/cmake/mingw-w64-programa.cmake\")"
  } >"$toolchain"
  {
    echo '#!/bin/sh'
    echo "# Qt's qt-cmake for the Windows build (written by scripts/windows deps)."
    echo "exec \"$qt/bin/qt-cmake\" -DQT_CHAINLOAD_TOOLCHAIN_FILE=\"$toolchain\" \"\$@\""
  } >"$SAIDA_WINDOWS/qt-cmake"
  chmod +x "$SAIDA_WINDOWS/qt-cmake"
  echo "Toolchain do programa: $toolchain"
}

# Whether Windows provides DLL (lower case): one of its own, as Wine has them, or an API set name,
# which Windows resolves to one of its own.
dll_do_windows() {
  [ -e "$DLLS_WINE/$1" ] || [[ "$1" == api-ms-win-* || "$1" == ext-ms-win-* ]]
}

# The DLL names a PE file imports, in lower case.
importacoes() {
  "$ALVO-objdump" -p "$1" | awk '/DLL Name:/ { print tolower($3) }'
}

# Copies beside the programs in PASTA the Qt plugins and every DLL that they, the plugins and the
# copied DLLs import (followed to the end), then strips every executable and DLL there. A DLL
# found neither among ours nor among Windows' own stops it.
coletar_dlls() {
  local pasta=$1 busca=() nome plugin arquivo dll achada fila=() presentes=()
  declare -A tem=()
  compgen -G "$pasta/*.exe" >/dev/null || falhar "nenhum programa (.exe) em $pasta"
  exigir_dependencias_prontas
  for nome in "${DEPENDENCIAS[@]}"; do
    eh_do_sistema "$nome" || [ ! -d "$(pasta_dependencia "$nome")/bin" ] ||
      busca+=("$(pasta_dependencia "$nome")/bin")
  done
  busca+=("$SYSROOT_MINGW/lib" "$(dirname "$("$ALVO-g++-posix" -print-file-name=libstdc++-6.dll)")")

  for plugin in "${PLUGINS_QT[@]}"; do
    install -D -m 644 "$(pasta_dependencia qt)/plugins/$plugin" "$pasta/$plugin"
  done
  install -D -m 644 -t "$pasta/sqldrivers" \
    "$(pasta_dependencia qsqlibase)/plugins/sqldrivers/qsqlibase.dll" \
    "$(pasta_dependencia qsqlodbc)/plugins/sqldrivers/qsqlodbc.dll"

  mapfile -t presentes < <(find "$pasta" -maxdepth 1 -type f -iname '*.dll' -printf '%f\n')
  for dll in "${presentes[@]}"; do tem[${dll,,}]=1; done
  mapfile -t fila < <(find "$pasta" -type f \( -iname '*.exe' -o -iname '*.dll' \))
  while [ ${#fila[@]} -gt 0 ]; do
    arquivo="${fila[0]}"
    fila=("${fila[@]:1}")
    for dll in $(importacoes "$arquivo"); do
      [ -z "${tem[$dll]:-}" ] || continue
      achada=""
      for nome in "${busca[@]}"; do
        achada="$(find "$nome" -maxdepth 1 -type f -iname "$dll" -print -quit)"
        [ -z "$achada" ] || break
      done
      if [ -n "$achada" ]; then
        install -m 644 "$achada" "$pasta/"
        fila+=("$pasta/$(basename "$achada")")
      elif ! dll_do_windows "$dll" && [[ " ${DLLS_DE_FORA[*]} " != *" $dll "* ]]; then
        falhar "$(basename "$arquivo") importa $dll, que não está em nenhuma dependência nem no Windows"
      fi
      tem[$dll]=1
    done
  done
  find "$pasta" -type f \( -iname '*.exe' -o -iname '*.dll' \) -exec "$ALVO-strip" --strip-unneeded {} +
  echo "DLLs e plugins em $pasta ($(du -sh "$pasta" | cut -f1)):"
  (cd "$pasta" && find . -type f \( -iname '*.dll' \) | sed 's|^\./|  |' | sort)
}

# Escapes nothing: refuses a file name NSIS would read otherwise than as written.
nome_para_nsis() {
  case "$1" in
    *'"'* | *'$'* | *'`'* | *\\* | *$'\n'*) falhar "nome de arquivo impróprio para o instalador: $1" ;;
  esac
}

# Makes the installer SAIDA of the program folder PASTA (the program, its DLLs and plugin folders
# and FTPTamaskel.deploy). The uninstaller removes exactly the files listed here.
fazer_instalador() {
  local pasta=$1 saida=$2 versao=$3 icone=$4 executavel=${5:-FTPTamaskel.exe}
  local lista relativo sub
  [ -d "$pasta" ] || falhar "pasta do programa não encontrada: $pasta"
  pasta="$(cd "$pasta" && pwd)"
  [ -f "$pasta/$executavel" ] || falhar "$executavel não está em $pasta"
  [ -f "$pasta/FTPTamaskel.deploy" ] || falhar "FTPTamaskel.deploy não está em $pasta"
  [ -f "$icone" ] || falhar "ícone não encontrado: $icone"
  [[ "$versao" =~ ^[0-9]+\.[0-9]+\.[0-9]+\.[0-9]+$ ]] ||
    falhar "versão '$versao' deve ter quatro números (1.0.0.1)"
  [ -e "$pasta/desinstalar.exe" ] && falhar "$pasta já tem um desinstalar.exe"
  command -v makensis >/dev/null || falhar "makensis não encontrado (pacote nsis)"
  mkdir -p "$(dirname "$saida")"
  saida="$(cd "$(dirname "$saida")" && pwd)/$(basename "$saida")"
  lista="$(mktemp --suffix=.nsh)"
  {
    # Folders first, each with its files; on removal files first, then folders deepest first.
    echo '!macro TMK_INSTALAR_ARQUIVOS'
    while IFS= read -r sub; do
      nome_para_nsis "$sub"
      echo "  SetOutPath \"\$INSTDIR${sub:+\\${sub//\//\\}}\""
      while IFS= read -r relativo; do
        nome_para_nsis "$relativo"
        echo "  File \"$pasta/${sub:+$sub/}$relativo\""
      done < <(find "$pasta/$sub" -mindepth 1 -maxdepth 1 -type f -printf '%f\n' | sort)
    done < <(cd "$pasta" && find . -type d -printf '%P\n' | sort)
    echo '!macroend'
    # MACRO inserted with each file's path inside the folder.
    echo '!macro TMK_PARA_CADA_ARQUIVO MACRO'
    (cd "$pasta" && find . -type f -printf '%P\n' | sort) | while IFS= read -r relativo; do
      nome_para_nsis "$relativo"
      echo "  !insertmacro \${MACRO} \"${relativo//\//\\}\""
    done
    echo '!macroend'
    echo '!macro TMK_REMOVER_ARQUIVOS'
    (cd "$pasta" && find . -type f -printf '%P\n' | sort) | while IFS= read -r relativo; do
      echo "  Delete \"\$INSTDIR\\${relativo//\//\\}\""
    done
    (cd "$pasta" && find . -mindepth 1 -type d -printf '%P\n' | sort -r) | while IFS= read -r sub; do
      echo "  RMDir \"\$INSTDIR\\${sub//\//\\}\""
    done
    echo '!macroend'
  } >"$lista"
  makensis -V2 -INPUTCHARSET UTF8 -DVERSAO="$versao" -DICONE="$(realpath "$icone")" \
    -DEXECUTAVEL="$executavel" -DARQUIVOS="$lista" -DSAIDA="$saida" \
    -DTAMANHO_KB="$(du -sk "$pasta" | cut -f1)" "$RAIZ/packaging/windows/FTPTamaskel.nsi"
  rm -f "$lista"
  echo "Instalador: $saida ($(du -h "$saida" | cut -f1))"
}

testar_dependencias() {
  echo "== O cache das dependências"
  bash "$RAIZ/tests/windows/dependencias/testar-cache.sh" "$SAIDA_WINDOWS/teste-cache"
  bash "$RAIZ/tests/windows/dependencias/testar.sh" "$SAIDA_WINDOWS/mingw-w64-programa.cmake" \
    "$SAIDA_WINDOWS/teste-dependencias"
}

# Runs a step and prints how long it took.
medir() {
  local nome=$1 inicio
  shift
  inicio=$SECONDS
  "$@"
  echo "Tempo ($nome): $((SECONDS - inicio)) s"
}

COMPILACAO_WINDOWS="${TMK_COMPILACAO_WINDOWS:-$RAIZ/build-windows}"

# The version lives in one place: project(... VERSION) of the top CMakeLists.txt.
versao_projeto() {
  local versao
  versao="$(sed -n 's/^project(FTPTamaskel VERSION \([0-9.]*\).*/\1/p' "$RAIZ/CMakeLists.txt")"
  [ -n "$versao" ] || falhar "versão não encontrada em project(... VERSION) de $RAIZ/CMakeLists.txt"
  echo "$versao"
}

# The whole tree with the MinGW toolchain: every library, the program, the test programs that run
# under Wine, with warnings as errors, through ccache as the Linux builds.
compilar_programa() {
  mkdir -p "$COMPILACAO_WINDOWS"
  if ! "$SAIDA_WINDOWS/qt-cmake" -S "$RAIZ" -B "$COMPILACAO_WINDOWS" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DTMK_WERROR=ON "${LANCADOR_CCACHE[@]}" \
    >"$COMPILACAO_WINDOWS/configurar.log" 2>&1; then
    cat "$COMPILACAO_WINDOWS/configurar.log" >&2
    falhar "a configuração do programa para Windows falhou"
  fi
  cmake --build "$COMPILACAO_WINDOWS" --parallel "$TAREFAS"
}

# The program folder the installer is made of, afresh: the program, the sample deployment file
# (installers for a client ship the real one), Qt's Portuguese texts (the same .qm on every
# system, from Debian's qt6-translations-l10n), the DLLs and plugins.
coletar_programa() {
  local programa="$COMPILACAO_WINDOWS/programa"
  rm -rf "$programa"
  mkdir -p "$programa"
  install -m 755 "$COMPILACAO_WINDOWS/app/FTPTamaskel.exe" "$programa/"
  install -m 644 "$RAIZ/deploy/FTPTamaskel.deploy" "$programa/"
  install -D -m 644 /usr/share/qt6/translations/qtbase_pt_BR.qm \
    "$programa/translations/qtbase_pt_BR.qm"
  coletar_dlls "$programa"
}

fazer_instalador_programa() {
  local versao
  versao="$(versao_projeto)"
  fazer_instalador "$COMPILACAO_WINDOWS/programa" \
    "$COMPILACAO_WINDOWS/FTPTamaskel-$versao-setup.exe" "$versao" \
    "$COMPILACAO_WINDOWS/app/FTPTamaskel.ico"
}

# The Windows half of the suite (tests/windows/programa): ctest in the program's build folder.
# The peers start only for the tests that need them.
testar_programa() {
  local versao
  versao="$(versao_projeto)"
  if [ ! -f "$COMPILACAO_WINDOWS/programa/FTPTamaskel.exe" ] ||
    [ ! -f "$COMPILACAO_WINDOWS/FTPTamaskel-$versao-setup.exe" ]; then
    falhar "programa ou instalador ausente em $COMPILACAO_WINDOWS: rode scripts/windows antes"
  fi
  (cd "$COMPILACAO_WINDOWS" && ctest --output-on-failure --label-exclude peer "$@")
}

# A screenshot of the installed program's window under Wine, on a virtual display (Xvfb) with
# Wine's X11 driver and Qt's windows platform: installed silently into a prefix of its own.
capturar_janela() {
  local saida=$1 versao prefixo tela xvfb janela="" volta=0
  local wine=/usr/lib/wine/wine64 servidor=/usr/lib/wine/wineserver
  versao="$(versao_projeto)"
  [ -f "$COMPILACAO_WINDOWS/FTPTamaskel-$versao-setup.exe" ] ||
    falhar "instalador ausente em $COMPILACAO_WINDOWS: rode scripts/windows antes"
  prefixo="$COMPILACAO_WINDOWS/prefixo-captura"
  tela=":$((90 + RANDOM % 100))"
  rm -rf "$prefixo"
  Xvfb "$tela" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  (
    export DISPLAY="$tela" WINEPREFIX="$prefixo" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap '"$servidor" -k 2>/dev/null || true' EXIT
    for _ in $(seq 200); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
    timeout 240 "$wine" wineboot --init </dev/null
    timeout 60 "$wine" reg add 'HKCU\Software\Wine' /v Version /d win10 /f </dev/null >/dev/null
    timeout 180 "$wine" "$COMPILACAO_WINDOWS/FTPTamaskel-$versao-setup.exe" /S </dev/null
    timeout 120 "$servidor" -w
    timeout 120 "$wine" 'C:\Program Files\Tamaskel\FTPTamaskel\FTPTamaskel.exe' </dev/null &
    for _ in $(seq 600); do
      janela=$(xwininfo -root -tree 2>/dev/null | awk '/"Utilitário FTP Tamaskel [0-9]/ {print $1; exit}')
      [ -n "$janela" ] && break
      sleep 0.1
    done
    [ -n "$janela" ] || { echo "a janela do programa não apareceu" >&2; exit 1; }
    sleep 3
    import -window "$janela" "$saida"
  ) || volta=$?
  kill "$xvfb" 2>/dev/null || true
  rm -rf "$prefixo"
  [ "$volta" -eq 0 ] || falhar "captura da janela falhou"
  echo "Captura: $saida"
}
