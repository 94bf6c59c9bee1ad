#!/usr/bin/env bash
# Builds the Windows program with its windows (codicebarre.exe, and codicebarre-cli.exe beside
# it) against a Qt 6 cross-built for mingw-w64, packs it with everything it loads into a zip, then
# starts the unpacked zip under Wine on a virtual X screen, presses "Crea Codice", photographs the
# screen and reads the code back from the photograph. Not part of the tests: run it by hand.
#
# Qt (qtbase: Core, Gui, Widgets, PrintSupport for the print window, the Windows platform plugin
# and styles; shared DLLs) is built from Debian's qt6-base source package at the host Qt's own
# version, with the host's moc, rcc and uic; that takes 40-60 minutes on 2 cores, niced, and is
# kept outside the repository for the next run (rebuilt when missing). Folders, all overridable:
#   WIN_RELEASE_BUILD_DIR       the build, and the zip under dist/ (build-windows-release/)
#   CODICEBARRE_QT_MINGW_PREFIX the cross-built Qt (~/.cache/codicebarre/qt6-mingw64)
#   CODICEBARRE_MINGW_PREFIX    the static libraries, as for scripts/windows.sh
#   WINEPREFIX                  Wine's folder (~/.cache/codicebarre/wine-release: its own, so
#                               that ending its server leaves a running scripts/windows.sh alone)
#   QT_BUILD_JOBS               parallel jobs of the Qt build (2)
# usage: windows-release.sh [screenshot.png]   (default: the build folder's windows-window.png)
set -euo pipefail
export WINEPREFIX=${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/codicebarre/wine-release}
# shellcheck source=scripts/windows-common.sh
. "$(dirname "$0")/windows-common.sh"
build=${WIN_RELEASE_BUILD_DIR:-$root/build-windows-release}
qt=${CODICEBARRE_QT_MINGW_PREFIX:-$cache/qt6-mingw64}
export CODICEBARRE_QT_MINGW_PREFIX=$qt
screenshot=${1:-$build/windows-window.png}
# Change this when the Qt recipe below changes, so a cached Qt is rebuilt.
qt_recipe=2

stage "pacchetti"
"$root/scripts/install-deps.sh" windows-release
ensure_prefix

# --- Qt ----------------------------------------------------------------------------------------
# The cross-built Qt must match the host tools that generate code for it.
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools)
qt_stamp="$qt_recipe qt6-base $qt_version"
build_qt() {
  add_source_entry
  local work=$cache/qt6-mingw64-build log=$cache/qt6-mingw64-build.log
  rm -rf "$work" "$qt"
  mkdir -p "$work"
  stage "Qt: sorgenti qt6-base $qt_version (registro in $log)"
  if ! (cd "$work" && apt-get source -qq "qt6-base=$qt_version") >"$log" 2>&1; then
    tail -n 20 "$log"
    return 1
  fi
  # Two spots of the Windows plugin that Qt 6.4 compiles without the features they need, now
  # that OpenGL and Direct2D are off: the software-OpenGL check (dynamic OpenGL stays on) and
  # the DirectWrite font database (QtGui builds it only with Direct2D).
  local plugin
  plugin=$(echo "$work"/qt6-base-*/src/plugins/platforms/windows)
  sed -i '/^static inline bool isSoftwareGl()/,/^}/ s/^#if QT_CONFIG(dynamicgl)$/#if QT_CONFIG(dynamicgl) \&\& QT_CONFIG(opengl)/' \
    "$plugin/qwindowswindow.cpp"
  sed -i '/^#if QT_CONFIG(directwrite3)$/{N;/FontDatabaseDirectWrite/s/^#if QT_CONFIG(directwrite3)/#if QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/}' \
    "$plugin/qwindowsintegration.cpp"
  grep -q "QT_CONFIG(dynamicgl) && QT_CONFIG(opengl)" "$plugin/qwindowswindow.cpp"
  grep -q "QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)" "$plugin/qwindowsintegration.cpp"
  stage "Qt: configurazione"
  # Only what the program uses. Every third-party library is Qt's bundled copy (nothing found
  # by chance in the prefix or on the host); iaccessible2 and wintab are not in Debian's source,
  # so tablet events are off; androiddeployqt is on by Debian's patch whenever cross-compiling.
  if ! nice -n 15 cmake -S "$work"/qt6-base-*/ -B "$work/build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=ON \
    -DCMAKE_INSTALL_PREFIX="$qt" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_pkg_config=OFF -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_opengl=OFF \
    -DFEATURE_dbus=OFF -DFEATURE_testlib=OFF -DFEATURE_printsupport=ON \
    -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF \
    -DFEATURE_tabletevent=OFF -DFEATURE_androiddeployqt=OFF -DFEATURE_zstd=OFF \
    -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_jpeg=OFF -DFEATURE_freetype=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_doubleconversion=OFF >>"$log" 2>&1; then
    tail -n 40 "$log"
    return 1
  fi
  stage "Qt: compilazione"
  if ! nice -n 15 cmake --build "$work/build" --parallel "${QT_BUILD_JOBS:-2}" >>"$log" 2>&1 ||
    ! cmake --install "$work/build" >>"$log" 2>&1; then
    tail -n 40 "$log"
    return 1
  fi
  rm -rf "$work"
  echo "$qt_stamp" >"$qt/.complete"
}
if [ "$(cat "$qt/.complete" 2>/dev/null)" != "$qt_stamp" ]; then
  build_qt
else
  stage "Qt in $qt (già pronto)"
fi

# --- The program -------------------------------------------------------------------------------
stage "compilazione"
cmake -S "$root" --preset windows-release -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

ensure_wine
system32=$WINEPREFIX/drive_c/windows/system32

# --- The zip -----------------------------------------------------------------------------------
stage "pacchetto"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=codicebarre-$version-windows-x86_64
dist=$build/dist
folder=$dist/$name
rm -rf "$dist"
mkdir -p "$dist"
# The programs and InfoKV.rtf, side by side as they are installed on Windows.
cmake --install "$build" --prefix "$dist/install" --strip >/dev/null
mv "$dist/install/bin" "$folder"
rm -rf "$dist/install"
# Qt's plugins where Qt looks for them: beside the program.
mkdir -p "$folder/platforms" "$folder/styles" "$folder/translations"
cp "$qt/plugins/platforms/qwindows.dll" "$folder/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$folder/styles/"
$host-strip --strip-unneeded "$folder"/*/*.dll
# Qt's own texts (buttons of its dialogs) in Italian: the program loads qt_it from here.
cp /usr/share/qt6/translations/qt_it.qm /usr/share/qt6/translations/qtbase_it.qm \
  "$folder/translations/"
# Every DLL the programs and plugins load, found in Qt's bin/ or the compiler's runtime, and
# theirs in turn; the rest must be Windows' own (Wine has a stand-in for each).
runtime_dirs=("$qt/bin" "$(dirname "$($host-gcc-posix -print-file-name=libstdc++-6.dll)")"
  "/usr/$host/lib")
imports() { $host-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p'; }
pending=("$folder"/*.exe "$folder"/*/*.dll)
while ((${#pending[@]})); do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(imports "$file"); do
    [ -e "$folder/$dll" ] && continue
    found=""
    for dir in "${runtime_dirs[@]}"; do
      [ -e "$dir/$dll" ] && found=$dir/$dll && break
    done
    if [ -n "$found" ]; then
      cp "$found" "$folder/"
      $host-strip --strip-unneeded "$folder/$dll"
      pending+=("$folder/$dll")
    elif [[ ! "${dll,,}" =~ ^(api|ext)-ms-win- ]] &&  # API sets: the loader maps them
      [ -z "$(find "$system32" -maxdepth 1 -iname "$dll")" ]; then
      echo "$file importa $dll, che non si trova" >&2
      exit 1
    fi
  done
done
zip_file=$dist/$name.zip
(cd "$dist" && zip -qr9 "$name.zip" "$name")
echo "Pacchetto: $zip_file ($(du -h "$zip_file" | cut -f1), $(stat -c %s "$zip_file") byte)"
(cd "$folder" && find . -type f | sort | sed 's|^\./|  |')

# --- Under Wine --------------------------------------------------------------------------------
# The zip as a user gets it, unpacked in a fresh folder, under a real window manager.
stage "sotto Wine"
work=$(mktemp -d)
xvfb_pid="" wm_pid="" app_pid=""
cleanup() {
  wineserver -k 2>/dev/null || true  # the program and Wine's helpers: the prefix is ours
  for pid in $app_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$(dirname "$screenshot")"
fail() {
  echo "FALLITO: $*" >&2
  [ -s "$work/app.log" ] && tail -n 40 "$work/app.log" >&2
  import -silent -window root "${screenshot%.png}-failure.png" 2>/dev/null || true
  exit 1
}
(cd "$work" && unzip -q "$zip_file")
# shellcheck source=tests/support/xvfb.sh
. "$root/tests/support/xvfb.sh"
start_xvfb "$work"
start_openbox "$work"
(cd "$work/$name" && exec wine ./codicebarre.exe) >"$work/app.log" 2>&1 &
app_pid=$!
main=$(wait_window 120) || fail "la finestra principale non compare"
[ "$(xdotool getwindowname "$main")" = "Creazione Codice a Barre" ] ||
  fail "titolo inatteso: $(xdotool getwindowname "$main")"
xdotool mousemove 0 0  # off the tiles, which grow under the pointer
sleep 2
import -silent -window root "${screenshot%.png}-main.png"
# "Crea Codice": 312,20 96x25 in the bottom strip, which starts at row 361 of the client area.
click "$main" 360 393
preview=$(wait_window 30 "$main") || fail "l'anteprima non si apre"
# Photographed until the code can be read from the preview's part of the screen (a window that
# is mapped may not have painted yet), for up to 30 s.
decoded=""
deadline=$((SECONDS + 30))
while ((SECONDS < deadline)); do
  sleep 1
  import -silent -window root "$screenshot"
  geometry "$preview"
  # The picture's area: the window above its 60-row bottom strip (the desktop beside it would be
  # taken for part of the symbol).
  convert "$screenshot" -crop "${WIDTH}x$((HEIGHT - 60))+${X}+${Y}" +repage "$work/preview.png"
  decoded=$(zbarimg --quiet --raw "$work/preview.png" 2>/dev/null) || decoded=""
  [ "$decoded" = 21000249 ] && break
done
[ "$decoded" = 21000249 ] || fail "dallo schermo si legge \"$decoded\" invece di 21000249"
echo "Letto dallo schermo: $decoded; schermata: $screenshot"
# The preview's "Chiudi" (626,21 in its bottom strip), then the main window's (566,20), which
# ends the program.
geometry "$preview"
click "$preview" 663 $((HEIGHT - 60 + 33))
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$preview" || break
  sleep 0.2
done
click "$main" 603 393
for _ in $(seq 150); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.2
done
kill -0 "$app_pid" 2>/dev/null && fail "il programma non termina chiudendo la finestra principale"
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "il programma termina con codice $status"
stage "fine"
