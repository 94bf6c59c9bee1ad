#!/usr/bin/env bash
# Times codicebarre-cli against zint, paired in one run, on 1000 UPC-E codes and 1000 EAN-13
# codes with an EAN-5 add-on written by --batch as 1-bit BMP files, and the same as SVG beside
# them. Both draw 4 dots a module (ours: the gs1 layout at 300 dpi, X of 0,339 mm; zint:
# --scale=2). Not part of the tests: run it by hand on a quiet machine.
#   bench/family_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/family_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-family-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"

# 1000 distinct UPC-E numbers (number system 0, the check digit of the UPC-A each stands for)
# and 1000 EAN-13 numbers with a five-digit add-on.
bench_codes "$work/ean13.txt"
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def check(digits):
    s = sum((3 if k % 2 == 0 else 1) * int(c) for k, c in enumerate(reversed(digits)))
    return str((10 - s % 10) % 10)
def expand(six):
    last = six[5]
    if last in "012":
        m, p = six[0:2] + last + "00", "00" + six[2:5]
    elif last == "3":
        m, p = six[0:3] + "00", "000" + six[3:5]
    elif last == "4":
        m, p = six[0:4] + "0", "0000" + six[4]
    else:
        m, p = six[0:5], "0000" + last
    return "0" + m + p
with open(f"{work}/upce.txt", "w") as upce:
    for i in range(1000):
        six = "%06d" % ((i * 7919 + 123457) % 1000000)
        upce.write("0" + six + check(expand(six)) + "\n")
with open(f"{work}/ean13.txt") as ean, open(f"{work}/ean5.txt", "w") as ean5:
    for i, line in enumerate(ean):
        ean5.write("%s+%05d\n" % (line.strip(), i * 37 % 100000))
PY

prep="rm -rf $out && mkdir $out"
hf=(hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "$prep")
ours=("$cli" --quiet --layout gs1 --dpi 300 --header no --out-dir "$out")
pair() {  # name, our options, zint options, list, extension
  "${hf[@]}" --export-json "$work/$1.json" --export-markdown "$work/$1.md" \
    -n "codicebarre-cli $1" "${ours[*]} $2 --batch $4" \
    -n "zint $1" "zint --batch --scale=2 $3 -i $4 -o $out/z~~~~.$5"
}
pair upc-e-bmp "-s upc-e --depth 1 --format bmp" "-b 37" "$work/upce.txt" bmp
pair ean13+5-bmp "--depth 1 --format bmp" "-b 13" "$work/ean5.txt" bmp
pair upc-e-svg "-s upc-e --format svg" "-b 37" "$work/upce.txt" svg
pair ean13+5-svg "--format svg" "-b 13" "$work/ean5.txt" svg

echo
cat "$work"/upc-e-bmp.md "$work"/ean13+5-bmp.md "$work"/upc-e-svg.md "$work"/ean13+5-svg.md
echo
python3 - "$work" <<'PY'
import json, sys
print("| 1000 codes | zint time / ours | goal |")
print("|---|---|---|")
for name, goal in (("upc-e-bmp", ">= 1"), ("ean13+5-bmp", ">= 1"), ("upc-e-svg", "(beside)"),
                   ("ean13+5-svg", "(beside)")):
    with open(f"{sys.argv[1]}/{name}.json") as f:
        means = {r["command"]: r["mean"] for r in json.load(f)["results"]}
    ratio = means[f"zint {name}"] / means[f"codicebarre-cli {name}"]
    print(f"| {name} | {ratio:.2f} | {goal} |")
PY
