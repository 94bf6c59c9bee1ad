#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Without a display it says how to
# run it on a virtual one and draws the default code with the command-line tool instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build=${BUILD_DIR:-$root/build}
program="$build/windows/main/codicebarre"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$program"
fi

echo "Nessuno schermo disponibile (né DISPLAY né WAYLAND_DISPLAY): il programma ha bisogno di un desktop."
echo "Per avviarlo su uno schermo virtuale:"
echo "  xvfb-run -a $program"
echo "Intanto, il codice predefinito disegnato con lo strumento a riga di comando:"
out="$build/codice-21000249.bmp"
"$build/cli/codicebarre-cli" --output "$out" 21000249
echo "Codice a barre scritto in $out"
