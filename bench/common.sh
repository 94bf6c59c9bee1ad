# shellcheck shell=bash disable=SC2034  # the settings are for the scripts that source this
# Sourced by the benchmark scripts: their settings, the peer tools they install, the tool they
# time and the list of codes they share.
#   BUILD_DIR  build folder with codicebarre-cli (default build/)
#   RUNS, WARMUP  hyperfine's runs and warm-up runs (10, 3)
#   BENCH_DIR  where the files are written: a tmpfs keeps the disk out of the figures (/dev/shm)
#   CLI        a built codicebarre-cli to time; nothing is built then
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_DIR:-$root/build}
runs=${RUNS:-10}
warmup=${WARMUP:-3}
shm=${BENCH_DIR:-/dev/shm}

# The peers (zint), hyperfine and python3, with whatever else is missing.
"$root/scripts/install-deps.sh" bench

# Sets cli to $CLI, or to build/'s codicebarre-cli, configured with the default preset if need be
# and brought up to date.
bench_cli() {
  cli=${CLI:-}
  [ -n "$cli" ] && return 0
  if [ ! -x "$build/cli/codicebarre-cli" ]; then
    cmake -S "$root" --preset default -B "$build" >/dev/null
  fi
  cmake --build "$build" --target codicebarre-cli >/dev/null
  cli="$build/cli/codicebarre-cli"
}

# bench_codes <file>: 1000 distinct valid EAN-13 numbers, one a line.
bench_codes() {
  python3 - "$1" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    for i in range(1000):
        base = "400638%06d" % (i * 7919 % 1000000)
        s = sum((3 if k % 2 == 0 else 1) * int(c) for k, c in enumerate(reversed(base)))
        f.write(base + str((10 - s % 10) % 10) + "\n")
PY
}
