#!/usr/bin/env bash
# What --scan costs a batch: 1000 distinct valid EAN-13 codes (module 6, height 240, BMP), each
# read back with its stress passes, against the same batch without. Goal: at most 1.25 x.
# Not part of the tests: run it by hand on a quiet machine.
#   bench/scan_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/scan_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
"$root/scripts/install-deps.sh" bench
bench_cli

work=$(mktemp -d "$shm/cb-scan-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"
bench_codes "$work/codes.txt"
list="$work/codes.txt"
echo "carico prima: $(cut -d' ' -f1-3 /proc/loadavg)"
hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "rm -rf $out && mkdir $out" \
  --export-json "$work/scan.json" --export-markdown "$work/scan.md" \
  -n "senza --scan" "$cli --quiet --batch $list --out-dir $out" \
  -n "con --scan" "$cli --quiet --scan --batch $list --out-dir $out" \
  -n "con --scan e --report" "$cli --quiet --scan --report $work/report.csv --batch $list --out-dir $out"
echo "carico dopo: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
cat "$work/scan.md"
python3 - "$work" <<'PY'
import json, sys
with open(f"{sys.argv[1]}/scan.json") as f:
    r = {x["command"]: x for x in json.load(f)["results"]}
base = r["senza --scan"]["mean"]
for name in ("con --scan", "con --scan e --report"):
    print(f"| {name} / senza | {r[name]['mean'] / base:.2f} | <= 1.25 |")
PY
