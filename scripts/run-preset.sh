#!/usr/bin/env bash
# run-preset.sh <preset>: configures, builds and tests the tree with one of CMakePresets.json's
# presets (its build folder, targets and test environment are the preset's).
set -euo pipefail
preset=$1
cd "$(dirname "$0")/.."
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --parallel "$(nproc)"
ctest --preset "$preset" --parallel "$(nproc)"
