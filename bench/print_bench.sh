#!/usr/bin/env bash
# Times 1-bit pictures from codicebarre-cli against zint, paired in one run on tmpfs: 1000
# distinct valid EAN-13 codes at module 6 px and height 240 px (zint: --scale=3 --height=40),
# BMP and PNG, both tools writing 1-bit files; then one code as a gs1 1-bit PNG at 300 dpi
# against zint's single PNG. Not part of the tests: run it by hand on a quiet machine.
#   bench/print_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/print_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-print-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"

bench_codes "$work/codes.txt"
list="$work/codes.txt"
one=$(head -1 "$list")

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
prep="rm -rf $out && mkdir $out"
hf=(hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "$prep")
ours=(--quiet --depth 1 --module 6 --height 240 --batch "$list" --out-dir "$out")
zint=(zint --batch -b EANX_CHK --scale=3 --height=40 -i "$list")

"${hf[@]}" --export-json "$work/batch.json" --export-markdown "$work/batch.md" \
  -n "codicebarre-cli 1-bit BMP" "$cli ${ours[*]}" \
  -n "zint BMP" "${zint[*]} -o $out/z~~~~.bmp" \
  -n "codicebarre-cli 1-bit PNG" "$cli ${ours[*]} --format png" \
  -n "zint PNG" "${zint[*]} -o $out/z~~~~.png"
mkdir -p "$out"
hyperfine --style basic -N --warmup "$warmup" --runs "$((runs * 5))" \
  --export-json "$work/one.json" --export-markdown "$work/one.md" \
  -n "codicebarre-cli gs1 1-bit PNG 300 dpi" \
  "$cli --quiet --layout gs1 --dpi 300 --depth 1 --output $out/one.png $one" \
  -n "zint one PNG" "zint -b EANX_CHK --scale=3 --height=40 -d $one -o $out/one.png"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
cat "$work/batch.md" "$work/one.md"
echo
python3 - "$work" <<'PY'
import json, sys
def means(name):
    with open(f"{sys.argv[1]}/{name}.json") as f:
        return {r["command"]: r["mean"] for r in json.load(f)["results"]}
b, o = means("batch"), means("one")
rows = [
    ("1-bit BMP throughput / zint BMP", b["zint BMP"] / b["codicebarre-cli 1-bit BMP"], ">= 1.5"),
    ("1-bit PNG throughput / zint PNG", b["zint PNG"] / b["codicebarre-cli 1-bit PNG"], ">= 5"),
    ("gs1 1-bit PNG one code / zint one PNG",
     o["codicebarre-cli gs1 1-bit PNG 300 dpi"] / o["zint one PNG"], "<= 1.2"),
]
print("| measure | ratio | goal |")
print("|---|---|---|")
for name, ratio, goal in rows:
    print(f"| {name} | {ratio:.2f} | {goal} |")
PY
