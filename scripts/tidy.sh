#!/usr/bin/env bash
# clang-tidy with the checks in .clang-tidy over our own sources, from the compile database of
# build/ (or $BUILD_DIR; scripts/build.sh writes it). Not part of every build: run it on what a
# change touched before landing it, or on everything.
#   scripts/tidy.sh [path regex ...]     e.g. scripts/tidy.sh cli/ 'windows/richtext/.*\.cpp'
# Fails when any check reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh" tidy
[ -f "$build/compile_commands.json" ] || "$root/scripts/build.sh"

# Our sources only: not the build folder's generated files (moc, embedded data).
dirs='(bench|cli|engine|fuzz|graphics|output|platform|tests|tools|util|windows)/'
patterns=()
if (($# == 0)); then
  patterns=("^$root/$dirs")
else
  for p in "$@"; do patterns+=("^$root/$p"); done
fi
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet "${patterns[@]}"
