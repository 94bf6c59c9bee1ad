#!/usr/bin/env bash
# Configures with the default preset and builds into build/ (or $BUILD_DIR); extra arguments
# go to CMake. Compiler and build settings live in CMakePresets.json, not here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
cmake -S "$root" --preset default -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
