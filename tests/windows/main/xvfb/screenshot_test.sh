#!/usr/bin/env bash
# Starts codicebarre on a virtual X screen, presses "Crea Codice" with real pointer events,
# photographs the screen and checks that a barcode reader finds 21000249 on it. Then opens the
# information window from the preview, closes the preview and the main window, and expects the
# program to end. Screenshots of the three windows stay in the output folder.
# usage: screenshot_test.sh <codicebarre> <decode_screenshot> <output folder>
set -euo pipefail
app=$1 decoder=$2 out=$3
mkdir -p "$out"
rm -f "$out"/*.png

work=$(mktemp -d)
xvfb_pid="" app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FALLITO: $*" >&2
  [ -s "$work/app.log" ] && { echo "--- uscita del programma:" >&2; tail -n 60 "$work/app.log" >&2; }
  import -silent -window root "$out/failure.png" 2>/dev/null || true
  exit 1
}

# Xvfb picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "Xvfb non parte: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb
echo "Xvfb su $DISPLAY"

"$app" >"$work/app.log" 2>&1 &
app_pid=$!

# wait_window <seconds> <ids to skip...>: prints the first visible window not among them.
wait_window() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    for id in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      local known=0
      for skip in "$@"; do [ "$id" = "$skip" ] && known=1; done
      ((known)) || { echo "$id"; return 0; }
    done
    kill -0 "$app_pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

window_gone() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  return 1
}

# click <window> <x> <y>: a left click at client coordinates of the window.
click() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + $2)) $((Y + $3))
  sleep 0.3
  xdotool click 1
}

main=$(wait_window 30) || fail "la finestra principale non compare ($(cat "$work/app.log"))"
[ "$(xdotool getwindowname "$main")" = "Creazione Codice a Barre" ] ||
  fail "titolo inatteso: $(xdotool getwindowname "$main")"
xdotool mousemove 0 0  # the pointer starts mid-screen, over a tile that it would enlarge
sleep 1
import -silent -window "$main" "$out/main.png"

# "Crea Codice": 312,20 96x25 in the bottom strip, which starts at row 361.
click "$main" 360 393
preview=$(wait_window 20 "$main") || fail "l'anteprima non si apre"
sleep 1
import -silent -window "$preview" "$out/preview.png"
import -silent -window root "$out/screen_preview.png"
# The reader gets the preview's area of the screen shot: the picture's own margin is narrower
# than a reader's quiet zone at this module width, so the desktop around the window (and the
# scroll box frame between) would be taken for part of the symbol.
eval "$(xdotool getwindowgeometry --shell "$preview")"
convert "$out/screen_preview.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
  "$out/screen_preview_area.png"
decoded=$("$decoder" "$out/screen_preview_area.png") || fail "nessun codice leggibile sullo schermo"
[ "$decoded" = "21000249" ] || fail "letto $decoded invece di 21000249"
echo "Letto dallo schermo: $decoded"

# The preview's "Info" (550,21 75x25 in its 60-row bottom strip) opens the information window.
eval "$(xdotool getwindowgeometry --shell "$preview" | grep -E '^(WIDTH|HEIGHT)=')"
click "$preview" 587 $((HEIGHT - 60 + 33))
info=$(wait_window 20 "$main" "$preview") || fail "la finestra informazioni non si apre"
sleep 1
import -silent -window "$info" "$out/info.png"
import -silent -window root "$out/screen_all.png"

# The information window opens over the preview's buttons: drag it aside to the top-left corner.
xdotool windowmove "$info" 0 0
sleep 0.5
# The preview's "Chiudi" (626,21), then the main window's "Chiudi" (566,20) with the
# information window still open: the program must end.
click "$preview" 663 $((HEIGHT - 60 + 33))
window_gone "$preview" || fail "l'anteprima non si chiude"
click "$main" 603 393
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$app_pid" 2>/dev/null; then
  fail "il programma non termina chiudendo la finestra principale"
fi
status=0
wait "$app_pid" || status=$?
app_pid=""
[ "$status" -eq 0 ] || fail "il programma termina con codice $status"
echo "Schermate in $out"
