#!/usr/bin/env bash
# Starts codicebarre on a virtual X screen under the openbox window manager, presses "Crea Codice"
# with real pointer events, photographs the screen and checks that a barcode reader finds
# 21000249 on it. Opens the save dialog and checks by its widgets that it speaks Italian, opens
# the information window from the preview, then draws a code with a wrong check digit and a long
# code at a height that cannot be drawn, and finally closes the preview and the main window and
# expects the program to end. Screenshots stay in the output folder.
# usage: screenshot_test.sh <codicebarre_probe> <decode_screenshot> <output folder>
# The probe is the program with a watcher that writes the open file dialog's widgets to a file.
set -euo pipefail
app=$1 decoder=$2 out=$3
mkdir -p "$out"
rm -f "$out"/*.png

# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../../../support/xvfb.sh"
start_window_test "$out"
echo "Xvfb su $DISPLAY"

# Qt's own texts must be Italian whatever the desktop's language.
LANG=en_US.UTF-8 LANGUAGE=en "$app" "$work/dialog.txt" >"$work/app.log" 2>&1 &
app_pid=$!

window_gone() {
  local deadline=$((SECONDS + 10))
  while ((SECONDS < deadline)); do
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1" || return 0
    sleep 0.2
  done
  return 1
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
# A window that is mapped may not have painted yet on a busy machine: the screen is photographed
# again until the reader finds the code, for up to 15 s.
decoded=""
deadline=$((SECONDS + 15))
while :; do
  sleep 1
  import -silent -window "$preview" "$out/preview.png"
  import -silent -window root "$out/screen_preview.png"
  # The reader gets the preview's area of the screen shot: the picture's own margin is narrower
  # than a reader's quiet zone at this module width, so the desktop around the window (and the
  # scroll box frame between) would be taken for part of the symbol.
  geometry "$preview"
  convert "$out/screen_preview.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage \
    "$out/screen_preview_area.png"
  decoded=$("$decoder" "$out/screen_preview_area.png") || decoded=""
  [ "$decoded" = "21000249" ] && break
  ((SECONDS < deadline)) || break
done
[ -n "$decoded" ] || fail "nessun codice leggibile sullo schermo"
[ "$decoded" = "21000249" ] || fail "letto $decoded invece di 21000249"
echo "Letto dallo schermo: $decoded"

geometry "$preview"
strip=$((HEIGHT - 60 + 33))  # the middle row of the buttons in the preview's bottom strip

# "Salva" (474,21) opens Qt's own save dialog (no desktop here offers a native one). Its widgets,
# as the probe reports them, must read "Salva" and "Annulla".
click "$preview" 511 $strip
dialog=$(wait_window 20 "$main" "$preview") || fail "la finestra per salvare non si apre"
for _ in $(seq 50); do
  [ -s "$work/dialog.txt" ] && break
  sleep 0.2
done
[ -s "$work/dialog.txt" ] || fail "nessuna descrizione della finestra per salvare"
cp "$work/dialog.txt" "$out/save_dialog.txt"
sleep 0.5
dialog=$(xdotool search --onlyvisible --name '^Nome file su cui salvare$' 2>/dev/null | head -n1 || true)
[ -n "$dialog" ] || fail "la finestra per salvare non si trova per titolo"
import -silent -window "$dialog" "$out/save_dialog.png"
grep -qx 'title=Nome file su cui salvare' "$work/dialog.txt" || fail "titolo: $(cat "$work/dialog.txt")"
grep -qx 'button=Salva' "$work/dialog.txt" || fail "manca Salva: $(cat "$work/dialog.txt")"
grep -qx 'button=Annulla' "$work/dialog.txt" || fail "manca Annulla: $(cat "$work/dialog.txt")"
if grep -qiE '^(label|button)=(Look in|File name|Save|Cancel)' "$work/dialog.txt"; then
  fail "testi inglesi: $(cat "$work/dialog.txt")"
fi
echo "Finestra per salvare: $(grep '^button=' "$work/dialog.txt" | tr '\n' ' ')"
# "Annulla" (the bottom-right button) until no window of that title is left: on a busy machine Qt
# may replace the dialog's X window while it settles, and a click on the old one closes nothing.
# Not Escape: Qt hands a key to the window that has its focus, and a preview that still has it
# would close.
press_cancel() {
  local X Y WIDTH HEIGHT
  geometry "$1"
  click "$1" $((WIDTH - 50)) $((HEIGHT - 23))
}
for _ in $(seq 25); do
  dialog=$(xdotool search --onlyvisible --name '^Nome file su cui salvare$' 2>/dev/null | head -n1 || true)
  [ -n "$dialog" ] || break
  press_cancel "$dialog"
  sleep 0.4
done
[ -z "$dialog" ] || window_gone "$dialog" || fail "la finestra per salvare non si chiude"

# The preview's "Info" (626,21 75x25 in its 60-row bottom strip, moved right by "Stampa…")
# opens the information window.
click "$preview" 663 $strip
info=$(wait_window 20 "$main" "$preview") || fail "la finestra informazioni non si apre"
sleep 1
import -silent -window "$info" "$out/info.png"
import -silent -window root "$out/screen_all.png"

# The information window opens over the preview's buttons: drag it aside to the top-left corner.
xdotool windowmove "$info" 0 0
sleep 0.5
# The preview's "Chiudi" (702,21).
click "$preview" 739 $strip
window_gone "$preview" || fail "l'anteprima non si chiude"

# new_code <text>: types the code into the main window's entry (20,18 285x30) and presses
# "Crea Codice"; prints the preview's window.
new_code() {
  click "$main" 160 $((361 + 33)) >&2
  xdotool key ctrl+a BackSpace
  xdotool type --delay 20 "$1"
  click "$main" 360 393 >&2
  wait_window 20 "$main" "$info"
}

# A wrong check digit: drawn as typed, with a warning on the status line under the picture.
preview=$(new_code 5901234123458) || fail "l'anteprima non si apre per 5901234123458"
sleep 1
import -silent -window "$preview" "$out/preview_hint.png"
# Focus starts on "Altezza": the up arrow makes it 250 and the picture taller (434 -> 252+10).
xdotool key Up
changed=0
for _ in $(seq 20); do
  sleep 0.5
  import -silent -window "$preview" "$out/preview_hint_up.png"
  if [ "$(compare -metric AE "$out/preview_hint.png" "$out/preview_hint_up.png" null: 2>&1 || true)" != 0 ]; then
    changed=1
    break
  fi
done
((changed)) || fail "la freccia su non cambia nulla: il fuoco non è su Altezza"

# "Altezza" 20 draws nothing; a new code must not show the old picture under its caption.
click "$preview" 245 $((HEIGHT - 60 + 34))
xdotool key ctrl+a BackSpace
xdotool type --delay 20 20
click "$preview" 739 $strip  # "Chiudi"
window_gone "$preview" || fail "l'anteprima non si chiude"
preview=$(new_code 4006381333931) || fail "l'anteprima non si apre per 4006381333931"
# The picture area (inside the scroll box's frame, below the 32-row "Misura" strip, above the
# 22-row status line, which says why nothing is drawn, and the 60-row strip) is all white once the
# window has painted.
for _ in $(seq 20); do
  sleep 0.5
  import -silent -window "$preview" "$out/preview_cleared.png"
  lightest=$(convert "$out/preview_cleared.png" -crop "$((WIDTH - 8))x$((HEIGHT - 32 - 60 - 22 - 8))+4+36" \
    +repage -format '%[fx:minima]' info:)
  [ "$lightest" = 1 ] && break
done
[ "$lightest" = 1 ] || fail "l'area del disegno non è bianca (minimo $lightest)"

# A height too large for a picture warns beside the preview; the warning closes with it.
click "$preview" 245 $((HEIGHT - 60 + 34))
xdotool key ctrl+a BackSpace
xdotool type --delay 20 40000
warning=$(wait_window 10 "$main" "$info" "$preview") || fail "nessun avviso per l'altezza 40000"
sleep 0.5
import -silent -window root "$out/screen_warning.png"
click "$preview" 739 $strip  # "Chiudi"
window_gone "$preview" || fail "l'anteprima non si chiude"
window_gone "$warning" || fail "l'avviso resta aperto dopo la chiusura dell'anteprima"
import -silent -window root "$out/screen_after_close.png"

# The main window's "Chiudi" (566,20, right of "Tipo", which widens the window beyond the design's
# 660 to show every kind's name whole) with the information window still open: the program must
# end.
geometry "$main"
click "$main" $((603 + WIDTH - 660)) 393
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
