#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Each stage is one line, timed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
time "$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
time ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The whole suite again under AddressSanitizer and UBSan.
time "$root/scripts/sanitize.sh"
# The command-line tool's tests (the batch runner's threads) under ThreadSanitizer.
time "$root/scripts/tsan.sh"
# Each fuzz target from its seeds, for the seconds given.
time "$root/scripts/fuzz.sh" 30
time "$root/tests/package/package_test.sh"
# Cross-built for Windows, its tests under Wine, its pictures compared with this build's.
time "$root/scripts/windows.sh"
