#!/usr/bin/env bash
# The print window on a virtual X screen under openbox, with two templates and a roll label: one
# screenshot each, kept in the output folder to be looked at; then at a 200 % scale on a
# 1366 x 768 screen, where the window must fit with its buttons in view.
# usage: xvfb_shots.sh <print_shot> <output folder>
set -euo pipefail
shot=$1 out=$2
mkdir -p "$out"
rm -f "$out"/*.png
work=$(mktemp -d)
xvfb_pid="" wm_pid=""
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FALLITO: $*" >&2
  exit 1
}
# shellcheck source=tests/support/xvfb.sh
source "$(dirname "$0")/../../support/xvfb.sh"
start_xvfb "$work"
start_openbox "$work"
export QT_QPA_PLATFORM=xcb
for sheet in 3x8-70x37 2x7-99.1x38.1 50x30; do
  "$shot" "$work/settings" "$out/stampa-$sheet.png" "$sheet" >"$work/shot.log" 2>&1 ||
    fail "$sheet: $(cat "$work/shot.log")"
  [ -s "$out/stampa-$sheet.png" ] || fail "$sheet: nessuna schermata"
  echo "schermata $out/stampa-$sheet.png"
done

# Two built-in designs and the designer beside the window.
for case in "3x8-70x37 ean-qr" "105x148 logistica" "3x8-70x37 progetta"; do
  read -r sheet model <<<"$case"
  "$shot" "$work/settings" "$out/modello-$model.png" "$sheet" "$model" >"$work/shot.log" 2>&1 ||
    fail "$model: $(cat "$work/shot.log")"
  [ -s "$out/modello-$model.png" ] || fail "$model: nessuna schermata"
  echo "schermata $out/modello-$model.png"
done

# A laptop's screen at 200 %: the window fits it, its settings scroll, its buttons stay in view.
kill "$wm_pid" "$xvfb_pid" 2>/dev/null || true
wait "$wm_pid" "$xvfb_pid" 2>/dev/null || true
rm -f "$work/wm_ready"
start_xvfb "$work" 1366x768x24
start_openbox "$work"
QT_SCALE_FACTOR=2 "$shot" "$work/settings" "$out/stampa-200-1366x768.png" 3x8-70x37 \
  >"$work/shot.log" 2>&1 || fail "200 % su 1366x768: $(cat "$work/shot.log")"
echo "schermata $out/stampa-200-1366x768.png"
