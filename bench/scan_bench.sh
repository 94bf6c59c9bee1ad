#!/usr/bin/env bash
# What --scan costs a batch: 1000 distinct valid EAN-13 codes (module 6, height 240, BMP), each
# read back with its stress passes, against the same batch without. Goal: at most 1.25 x.
# Not part of the tests: run it by hand on a quiet machine. The batch draws on every core, so on
# a shared machine its wall time swings with the others' load: the table gives the median, the
# CPU time (user + system, which the load hardly moves) and the same batch on one thread (-j 1).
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
  -n "con --scan e --report" "$cli --quiet --scan --report $work/report.csv --batch $list --out-dir $out" \
  -n "senza --scan, -j 1" "$cli --quiet -j 1 --batch $list --out-dir $out" \
  -n "con --scan, -j 1" "$cli --quiet -j 1 --scan --batch $list --out-dir $out"
echo "carico dopo: $(cut -d' ' -f1-3 /proc/loadavg)"
echo
cat "$work/scan.md"
python3 - "$work" <<'PY'
import json, sys
with open(f"{sys.argv[1]}/scan.json") as f:
    r = {x["command"]: x for x in json.load(f)["results"]}
cpu = lambda x: x["user"] + x["system"]
print()
print("| rapporto | mediana | CPU | obiettivo |")
print("|:---|---:|---:|---:|")
for name, base in (("con --scan", "senza --scan"), ("con --scan e --report", "senza --scan"),
                   ("con --scan, -j 1", "senza --scan, -j 1")):
    a, b = r[name], r[base]
    print(f"| {name} / {base} | {a['median'] / b['median']:.2f} | {cpu(a) / cpu(b):.2f} | <= 1.25 |")
PY
