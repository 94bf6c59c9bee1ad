#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a fixed time from a copy of its
# committed corpus (the committed corpus never grows here). Any crash, leak, undefined behaviour
# or hang fails the run and leaves the reproducer in <build>/artifacts/.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-fuzz
seconds=${1:-60}
shift || true

cd "$root"
cmake --preset fuzz >/dev/null
if (($# == 0)); then
  # Every target the preset builds, as found in the build folder.
  cmake --build --preset fuzz --parallel "$(nproc)"
  targets=()
  for f in "$build"/fuzz/fuzz_*; do
    [ -f "$f" ] && [ -x "$f" ] && targets+=("$(basename "$f")")
  done
else
  cmake --build --preset fuzz --parallel "$(nproc)" --target "$@"
  targets=("$@")
fi

export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
mkdir -p "$build/artifacts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=()
for t in "${targets[@]}"; do
  mkdir -p "$work/$t"
  cp "$root/fuzz/corpus/$t/." "$work/$t/" -R
  echo "== $t: ${seconds} s"
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" "$work/$t" \
      >"$build/artifacts/$t.log" 2>&1; then
    grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done" "$build/artifacts/$t.log" || true
  else
    tail -n 60 "$build/artifacts/$t.log"
    echo "$t: FALLITO, riproduttore in $build/artifacts/" >&2
    failed+=("$t")
  fi
done
((${#failed[@]} == 0)) || { echo "Fuzzer falliti: ${failed[*]}" >&2; exit 1; }
