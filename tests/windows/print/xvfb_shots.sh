#!/usr/bin/env bash
# The print window on a virtual X screen under openbox, with two templates and a roll label: one
# screenshot each, kept in the output folder to be looked at.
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
