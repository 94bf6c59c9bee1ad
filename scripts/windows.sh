#!/usr/bin/env bash
# Cross-builds the engine, codicebarre-cli and their tests for 64-bit Windows (mingw-w64), runs
# the tests under Wine and compares the files codicebarre-cli.exe writes (BMP, PNG, SVG, PDF, EPS)
# with the Linux build's byte for byte.
#
# The libraries (zlib, libpng, FreeType, utf8proc, GoogleTest) are built as static libraries from Debian's
# source packages into a prefix outside the repository, reused while its stamp
# matches and rebuilt when it is missing (scripts/windows-common.sh). Folders, all overridable:
#   WIN_BUILD_DIR            the Windows build (default build-windows/)
#   BUILD_DIR                the Linux build whose codicebarre-cli is the reference (build/)
#   CODICEBARRE_MINGW_PREFIX the libraries (~/.cache/codicebarre/mingw64)
#   WINEPREFIX               Wine's folder (~/.cache/codicebarre/wine)
set -euo pipefail
# shellcheck source=scripts/windows-common.sh
. "$(dirname "$0")/windows-common.sh"
build=${WIN_BUILD_DIR:-$root/build-windows}
linux_build=${BUILD_DIR:-$root/build}

stage "pacchetti"
"$root/scripts/install-deps.sh" windows
ensure_prefix
ensure_wine

# --- Build and tests ---------------------------------------------------------------------------
stage "compilazione"
cmake -S "$root" --preset windows -B "$build" >/dev/null
cmake --build "$build" --parallel "$(nproc)"

stage "test sotto Wine"
# Under load Wine now and then loses a child process of a test (once: a usage error that exits
# at once came back with no exit status), so a test fails only when it fails twice. The Linux
# stages run every test once.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 \
  --repeat until-pass:2 \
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
for format in bmp png svg pdf eps; do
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
      if [ "$i" != 1 ] && { [ "$format" = bmp ] || [ "$format" = png ]; }; then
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
stage "fine"
[ "$differ" -eq 0 ] && [ "$unread" -eq 0 ]
