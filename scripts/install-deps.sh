#!/usr/bin/env bash
# Installs the Debian 12 packages the build and the tests need; skips apt when all are present.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  libfreetype-dev libpng-dev libcairo2-dev
  qt6-base-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libzxing-dev zbar-tools
  fonts-ocr-b
  librsvg2-bin poppler-utils ghostscript libxml2-utils zint
  xvfb xauth imagemagick xdotool openbox x11-utils
  qt6-translations-l10n
  clang-14 libclang-rt-14-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installo: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
