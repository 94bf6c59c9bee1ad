#!/usr/bin/env bash
# Builds the command-line tool and its tests with ThreadSanitizer (the tsan preset) into
# build-tsan/ and runs them: the batch runner is the one part of the program with threads.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
cmake --preset tsan >/dev/null
cmake --build --preset tsan --parallel "$(nproc)"
ctest --preset tsan --parallel "$(nproc)"
