#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "${BUILD_DIR:-$root/build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
# The whole suite again under AddressSanitizer and UBSan, then each fuzz target for 60 s.
"$root/scripts/sanitize.sh"
"$root/scripts/fuzz.sh" 60
"$root/tests/package/package_test.sh"
