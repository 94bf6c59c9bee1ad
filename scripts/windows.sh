#!/usr/bin/env bash
# Cross-builds the engine, codicebarre-cli and their tests for 64-bit Windows (mingw-w64), runs
# the tests under Wine and compares the pictures codicebarre-cli.exe draws (BMP, PNG, SVG) with
# the Linux build's byte for byte. Built without cairo: no PDF and EPS there.
#
# The libraries (zlib, libpng, FreeType, GoogleTest) are built as static libraries from Debian's
# source packages into a prefix outside the repository, reused while its stamp
# matches and rebuilt when it is missing. Folders, all overridable:
#   WIN_BUILD_DIR            the Windows build (default build-windows/)
#   BUILD_DIR                the Linux build whose codicebarre-cli is the reference (build/)
#   CODICEBARRE_MINGW_PREFIX the libraries (~/.cache/codicebarre/mingw64)
#   WINEPREFIX               Wine's folder (~/.cache/codicebarre/wine)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${WIN_BUILD_DIR:-$root/build-windows}
linux_build=${BUILD_DIR:-$root/build}
cache=${XDG_CACHE_HOME:-$HOME/.cache}/codicebarre
prefix=${CODICEBARRE_MINGW_PREFIX:-$cache/mingw64}
export CODICEBARRE_MINGW_PREFIX=$prefix
export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=-all
# No Mono or Gecko download prompts: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
host=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
# Change this when the recipe below changes, so a cached prefix is rebuilt.
recipe=1
started=$SECONDS
stage() { echo "== windows: $* ($((SECONDS - started)) s)"; }

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

stage "pacchetti"
packages=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  cmake ninja-build make libstb-dev zbar-tools)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Libraries ---------------------------------------------------------------------------------
# zxing-cpp is not among them: its source archive could not be fetched from the mirror this was
# written on, and it would add minutes to every run. The Windows tests skip its checks; the
# pictures are instead compared byte for byte with the Linux build's and read by zbarimg.
sources=(zlib libpng1.6 freetype googletest)
build_prefix() {
  # apt-get source needs a deb-src entry for the release this machine runs.
  . /etc/os-release
  local list=/etc/apt/sources.list.d/codicebarre-src.sources
  if ! grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
    printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n\nTypes: deb-src\nURIs: http://deb.debian.org/debian-security\nSuites: %s-security\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$VERSION_CODENAME" "$VERSION_CODENAME" "$VERSION_CODENAME" | $SUDO tee "$list" >/dev/null
    $SUDO apt-get update -qq
  fi
  local work
  work=$(mktemp -d "${TMPDIR:-/tmp}/cb-mingw-src.XXXXXX")
  rm -rf "$prefix"
  mkdir -p "$prefix/include" "$prefix/lib"
  (
    cd "$work"
    # The newest version (security updates), else the release's own when a mirror lacks it.
    for p in "${sources[@]}"; do
      apt-get source -qq "$p" >/dev/null 2>&1 || apt-get source -qq "$p/$VERSION_CODENAME" >/dev/null
    done
    local jobs
    jobs=$(nproc)
    local cmake_args=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

    stage "zlib"
    # Debian's zlib source has no Windows makefile; its library is these files alone.
    (cd zlib-*/ &&
      for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
        inflate inftrees trees uncompr zutil; do
        $host-gcc-posix -O2 -c $f.c -o $f.o
      done &&
      $host-ar rcs "$prefix/lib/libz.a" ./*.o && cp zlib.h zconf.h "$prefix/include/")

    stage "libpng"
    cmake -S libpng1.6-*/ -B png "${cmake_args[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
      -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DSKIP_INSTALL_PROGRAMS=ON >/dev/null
    cmake --build png --target install -- -j"$jobs" >/dev/null

    stage "FreeType"
    # Only the zlib it needs for compressed fonts, nothing found by chance on the host.
    cmake -S freetype-*/ -B freetype "${cmake_args[@]}" -DFT_REQUIRE_ZLIB=ON \
      -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON \
      >/dev/null
    cmake --build freetype --target install -- -j"$jobs" >/dev/null

    stage "GoogleTest"
    cmake -S googletest-*/ -B gtest "${cmake_args[@]}" -DBUILD_GMOCK=OFF >/dev/null
    cmake --build gtest --target install -- -j"$jobs" >/dev/null
  )
  # Header-only, and the cross compiler does not look in /usr/include.
  mkdir -p "$prefix/include/stb"
  cp /usr/include/stb/stb_image.h "$prefix/include/stb/"
  rm -rf "$work"
  echo "$recipe ${sources[*]}" >"$prefix/.complete"
}
if [ "$(cat "$prefix/.complete" 2>/dev/null)" != "$recipe ${sources[*]}" ]; then
  build_prefix
else
  stage "librerie in $prefix (già pronte)"
fi

# --- Wine --------------------------------------------------------------------------------------
stage "Wine"
if [ ! -f "$WINEPREFIX/.codicebarre" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  # Until the first server has written the new registry out.
  wineserver -w
  # A crash must end the process with its exception code, not wait in a debugger's dialog.
  wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' \
    /v Debugger /t REG_SZ /d '' /f >/dev/null
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
  wineserver -w
  touch "$WINEPREFIX/.codicebarre"
fi
# One server for all the runs that follow (it stays up while they start and end), and its
# helper processes started now: started by a test run they would inherit its output pipe and
# keep whoever reads it (ctest, test discovery) waiting.
wineserver -p 2>/dev/null || true  # one may be up already
wine cmd /c exit >/dev/null 2>&1 </dev/null
trap 'wineserver -k 2>/dev/null || true' EXIT

# --- Build and tests ---------------------------------------------------------------------------
stage "compilazione"
cmake -S "$root" --preset windows -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

stage "test sotto Wine"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 \
  | grep -v "^ *[0-9]*/[0-9]* Test *#[0-9]*: .* Passed"

# --- The same pictures as on Linux -------------------------------------------------------------
stage "confronto con Linux"
linux_cli=$linux_build/cli/codicebarre-cli
if [ ! -x "$linux_cli" ]; then
  linux_build=$build/linux
  linux_cli=$linux_build/cli/codicebarre-cli
  cmake -S "$root" --preset default -B "$linux_build" -DCODICEBARRE_GUI=OFF \
    -DCODICEBARRE_TESTS=OFF >/dev/null
  cmake --build "$linux_build" --target codicebarre-cli
fi
out=$build/compare
rm -rf "$out"
codes=(4006381333931 96385074 036000291452 9780201379624 21000249)
variants=("" "--module 1 --height 40" "--module 9 --height 500"
  "--layout gs1 --dpi 300 --depth 1 --marks" "--layout gs1 --dpi 600 --x 0.33 --reduction 0.0847")
same=0
differ=0
unread=0
for format in bmp png svg; do
  for i in "${!variants[@]}"; do
    mkdir -p "$out/linux/$i" "$out/windows/$i"
    # shellcheck disable=SC2086  # the variant is a list of arguments
    "$linux_cli" --quiet --format $format ${variants[$i]} --out-dir "$out/linux/$i" -- "${codes[@]}"
    # shellcheck disable=SC2086
    wine "$build/cli/codicebarre-cli.exe" --quiet --format $format ${variants[$i]} \
      --out-dir "$out/windows/$i" -- "${codes[@]}"
    for code in "${codes[@]}"; do
      a=$(find "$out/linux/$i" -name "*$code*.$format" | head -1)
      b=$out/windows/$i/${a##*/}
      if [ -n "$a" ] && cmp -s "$a" "$b"; then
        same=$((same + 1))
      else
        differ=$((differ + 1))
        echo "DIVERSO: $format ${variants[$i]:-predefinito} $code"
      fi
      # The Windows file read back by a decoder we did not write (the module-1 pictures are too
      # small for a reader, and the codes stay what was typed).
      if [ "$i" != 1 ] && [ "$format" != svg ]; then
        got=$(zbarimg --quiet --raw "$b" 2>/dev/null || true)
        if [ "$got" != "$code" ] && [ "$got" != "0$code" ]; then
          unread=$((unread + 1))
          echo "NON LETTO: $b ($got)"
        fi
      fi
    done
  done
done
echo "Confronto byte per byte: $same file uguali, $differ diversi; $unread non letti da zbarimg"
# Built without cairo: PDF and EPS are refused plainly, and the help says so.
refused=0
wine "$build/cli/codicebarre-cli.exe" --format pdf --output "$out/x.pdf" 21000249 2>"$out/pdf.err" ||
  refused=$?
if [ "$refused" != 2 ] || ! grep -q "scrive bmp, png e svg" "$out/pdf.err" ||
  ! wine "$build/cli/codicebarre-cli.exe" --help | grep -q "non scrive pdf ed eps"; then
  echo "PDF/EPS senza cairo: rifiuto o aiuto inattesi (stato $refused)"
  cat "$out/pdf.err"
  differ=$((differ + 1))
fi
stage "fine"
[ "$differ" -eq 0 ] && [ "$unread" -eq 0 ]
