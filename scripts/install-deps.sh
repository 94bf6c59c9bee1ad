#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs, those that are missing only: apt-get, through sudo
# when not root, and nothing at all when every package is there. The one place the scripts
# install from; each names the groups it needs.
#   scripts/install-deps.sh [group ...]
#     (none)           build      the build, ctest, the sanitizer, TSan and fuzz stages
#     package          + dpkg-shlibdeps and file, which CPack uses (scripts/package.sh)
#     package-test     + the validators and tools of tests/package/package_test.sh
#     windows          + mingw-w64, Wine and what scripts/windows.sh builds from source
#     windows-release  + the host Qt, nsis and the Xvfb tools of scripts/windows-release.sh
#     tidy             clang-tidy (scripts/tidy.sh)
#     bench            the peers and tools of the benchmark scripts (bench/)
#     bench-labels     + glabels, the peer of bench/labels_bench.sh only
#     fixtures         LibreOffice and openpyxl, only to write tests/lists/data/make_workbooks.sh's
#                      workbooks again (they are committed)
#   The build group also puts bwip-js (pinned, from the npm registry) into
#   ~/.cache/codicebarre/bwip-js, an oracle of tests/engine/bwipjs_oracle_test.cpp only, with
#   Debian's nodejs and npm where the machine has no npm.
# Nothing the programs or the tests use at run time may come from anywhere else: fonts included
# (the windows and the pictures carry theirs built in). The build group also makes the locales
# the test stages run under (it_IT.UTF-8, de_DE.UTF-8), with localedef, when they are missing.
set -euo pipefail

group_build=(
  g++ cmake ninja-build pkg-config
  libfreetype-dev libpng-dev
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libzxing-dev zbar-tools zxing-cpp-tools
  libutf8proc-dev libqrencode-dev libdmtx-dev libexpat1-dev zlib1g-dev
  fonts-ocr-b
  librsvg2-bin poppler-utils ghostscript libxml2-utils zint
  glabels-data
  xvfb xauth imagemagick xdotool openbox x11-utils
  qt6-translations-l10n
  cups printer-driver-cups-pdf printer-driver-dymo printer-driver-ptouch
  clang-14 libclang-rt-14-dev
  strace util-linux
  locales
)
group_package=(dpkg-dev file)
group_package_test=(lintian desktop-file-utils appstream zxing-cpp-tools xvfb xdotool man-db)
group_windows=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix wine wine64 dpkg-dev
  cmake ninja-build make libstb-dev zbar-tools)
group_windows_release=(qt6-base-dev qt6-base-dev-tools qt6-translations-l10n
  zip unzip xvfb openbox xdotool x11-utils imagemagick nsis)
group_tidy=(clang-tidy-14)
group_bench=(hyperfine zint python3 time)
group_bench_labels=(glabels time poppler-utils)
group_fixtures=(libreoffice-calc-nogui python3-openpyxl)

(($#)) || set -- build
packages=()
oracle=0
for group in "$@"; do
  case $group in
    build) packages+=("${group_build[@]}") oracle=1 ;;
    package) packages+=("${group_build[@]}" "${group_package[@]}") oracle=1 ;;
    package-test)
      packages+=("${group_build[@]}" "${group_package[@]}" "${group_package_test[@]}") oracle=1
      ;;
    windows) packages+=("${group_windows[@]}") ;;
    windows-release) packages+=("${group_windows[@]}" "${group_windows_release[@]}") ;;
    tidy) packages+=("${group_tidy[@]}") ;;
    bench) packages+=("${group_bench[@]}") ;;
    bench-labels) packages+=("${group_bench[@]}" "${group_bench_labels[@]}") ;;
    fixtures) packages+=("${group_fixtures[@]}") ;;
    *)
      echo "install-deps.sh: gruppo sconosciuto \"$group\"" >&2
      exit 2
      ;;
  esac
done

# Node.js and npm for the oracle: Debian's, unless the machine has an npm of its own.
if ((oracle)) && ! command -v npm >/dev/null; then packages+=(nodejs npm); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    [[ " ${missing[*]} " == *" $p "* ]] || missing+=("$p")
done

as_root=()
[ "$(id -u)" -eq 0 ] || as_root=(sudo)
# sudo clears the environment: the variable goes on its command line, after it. The lock timeout
# lets another apt-get (an unattended upgrade, a parallel script) finish first.
apt() {
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"
}
if ((${#missing[@]})); then
  echo "Installo: ${missing[*]}"
  apt update
  apt install --no-install-recommends "${missing[@]}"
fi

# The locales of the test stages (scripts/test.sh), compiled from the locales package's sources
# when the system does not have them yet; "locale -a" writes them "it_IT.utf8".
if [[ " ${packages[*]} " == *" locales "* ]]; then
  for name in it_IT de_DE; do
    locale -a 2>/dev/null | grep -qix "$name.utf-\?8" && continue
    echo "Creo la localizzazione $name.UTF-8"
    "${as_root[@]}" localedef -i "$name" -f UTF-8 "$name.UTF-8"
  done
fi

# bwip-js, a black-box oracle of the tests only (the programs never use it): its pinned version
# into the user's cache, unless there already. Without the registry the tests that ask it skip.
bwipjs_version=4.11.4
bwipjs_dir="${XDG_CACHE_HOME:-$HOME/.cache}/codicebarre/bwip-js"
if ((oracle)) && command -v npm >/dev/null &&
  ! grep -qs "\"version\": \"$bwipjs_version\"" "$bwipjs_dir/node_modules/bwip-js/package.json"; then
  echo "Installo bwip-js@$bwipjs_version in $bwipjs_dir"
  mkdir -p "$bwipjs_dir"
  npm install --prefix "$bwipjs_dir" --no-save --no-audit --no-fund --loglevel=error \
    "bwip-js@$bwipjs_version" ||
    echo "install-deps.sh: bwip-js non installato: i test che lo usano come riferimento saltano" >&2
fi
