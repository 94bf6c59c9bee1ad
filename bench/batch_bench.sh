#!/usr/bin/env bash
# Times codicebarre-cli as whole processes against zint and against the cost of merely writing
# the files. 1000 distinct valid EAN-13 codes, module 6, height 240 (644 x 252 pictures), written
# to a tmpfs folder. Not part of the tests: run it by hand on a quiet machine.
#   bench/batch_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/batch_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"
c++ -O2 -std=c++17 -o "$work/blank_bmp_floor" "$root/bench/blank_bmp_floor.cpp"

# 1000 distinct EAN-13 numbers with their check digits.
bench_codes "$work/codes.txt"
list="$work/codes.txt"
one=$(head -1 "$list")

prep="rm -rf $out && mkdir $out"
hf=(hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "$prep")

"${hf[@]}" --export-json "$work/bmp.json" --export-markdown "$work/bmp.md" \
  -n "floor: 1000 blank 24-bit BMP" "$work/blank_bmp_floor $out 1000 644 252" \
  -n "codicebarre-cli BMP" "$cli --quiet --batch $list --out-dir $out" \
  -n "zint BMP" "zint --batch -b EANX_CHK --scale=3 --height=40 -i $list -o $out/z~~~~.bmp"
"${hf[@]}" --export-json "$work/png.json" --export-markdown "$work/png.md" \
  -n "codicebarre-cli PNG" "$cli --quiet --format png --batch $list --out-dir $out" \
  -n "zint PNG" "zint --batch -b EANX_CHK --scale=3 --height=40 -i $list -o $out/z~~~~.png"
# Without a shell (-N) the start-up of each process is timed alone; the folder stays.
mkdir -p "$out"
hyperfine --style basic -N --warmup "$warmup" --runs "$((runs * 5))" --export-json "$work/one.json" --export-markdown "$work/one.md" \
  -n "codicebarre-cli one code" "$cli --quiet --output $out/one.bmp $one" \
  -n "zint one code" "zint -b EANX_CHK --scale=3 --height=40 -d $one -o $out/one.bmp"

echo
cat "$work/bmp.md" "$work/png.md" "$work/one.md"
echo
python3 - "$work" <<'PY'
import json, sys
def means(name):
    with open(f"{sys.argv[1]}/{name}.json") as f:
        return {r["command"]: r["mean"] for r in json.load(f)["results"]}
b, p, o = means("bmp"), means("png"), means("one")
ours, floor, zint = b["codicebarre-cli BMP"], b["floor: 1000 blank 24-bit BMP"], b["zint BMP"]
rows = [
    ("BMP batch / blank-file floor", ours / floor, "<= 1.3"),
    ("BMP batch throughput / zint BMP", zint / ours, ">= 1.5"),
    ("PNG batch throughput / zint PNG", p["zint PNG"] / p["codicebarre-cli PNG"], ">= 5"),
    ("one code / zint one code", o["codicebarre-cli one code"] / o["zint one code"], "<= 1.5"),
]
print("| measure | ratio | goal |")
print("|---|---|---|")
for name, ratio, goal in rows:
    print(f"| {name} | {ratio:.2f} | {goal} |")
PY
