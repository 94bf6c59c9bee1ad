#!/usr/bin/env bash
# Installs what is missing, builds the program and runs it.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
out="$build/codice-21000249.bmp"
"$build/cli/codicebarre-cli" --output "$out" 21000249
echo "Codice a barre scritto in $out"
