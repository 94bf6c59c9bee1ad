#!/usr/bin/env bash
# Times codicebarre-cli against zint, paired in one run, on 1000 codes of each GS1 symbol written
# as 1-bit BMP files by --batch: ITF-14, GS1-128, the GS1 Digital Link QR Code (zint is given the
# address we build) and GS1 DataMatrix. Both draw 4 dots a module (ours: the gs1 layout, X of
# 1,016 mm at 100 dpi for ITF-14 and 0,500 mm at 203 dpi for the others; zint: --scale=2). zint
# leaves no quiet zone around its 2D symbols, ours always have one. Not part of the tests: run it
# by hand on a quiet machine.
#   bench/gs1_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/gs1_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-gs1-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"

# 1000 distinct GTINs with lots and dates: our element strings, zint's bracketed data, the
# Digital Link addresses and the 13 digits of ITF-14 (each tool adds the check digit).
python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def check(digits):
    s = sum((3 if k % 2 == 0 else 1) * int(c) for k, c in enumerate(reversed(digits)))
    return str((10 - s % 10) % 10)
with open(f"{work}/itf.txt", "w") as itf, open(f"{work}/ours.txt", "w") as ours, \
     open(f"{work}/zint.txt", "w") as zint, open(f"{work}/dl.txt", "w") as dl:
    for i in range(1000):
        base = "1540014%06d" % (i * 7919 % 1000000)
        itf.write(base + "\n")
        gtin = "0" + base[1:] + check("0" + base[1:])
        lot, date = "L%04d" % i, "27%02d%02d" % (1 + i % 12, 1 + i % 28)
        ours.write(f"(01){gtin}(17){date}(10){lot}\n")
        zint.write(f"[01]{gtin}[17]{date}[10]{lot}\n")
        dl.write(f"https://id.gs1.org/01/{gtin}/10/{lot}?17={date}\n")
PY

prep="rm -rf $out && mkdir $out"
hf=(hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "$prep")
ours=("$cli" --quiet --layout gs1 --depth 1 --format bmp --header no --out-dir "$out")
pair() {  # name, our options, our list, zint options, zint list
  "${hf[@]}" --export-json "$work/$1.json" --export-markdown "$work/$1.md" \
    -n "codicebarre-cli $1" "${ours[*]} $2 --batch $3" \
    -n "zint $1" "zint --batch --scale=2 $4 -i $5 -o $out/z~~~~.bmp"
}
pair itf-14 "-s itf-14 --dpi 100" "$work/itf.txt" "-b 89" "$work/itf.txt"
pair gs1-128 "-s gs1-128 --dpi 203 --x 0.5" "$work/ours.txt" "-b 16" "$work/zint.txt"
pair gs1-qr "-s gs1-qr --dpi 203 --x 0.5" "$work/ours.txt" "-b 58" "$work/dl.txt"
pair gs1-datamatrix "-s gs1-datamatrix --dpi 203 --x 0.5" "$work/ours.txt" \
  "-b 71 --gs1 --square" "$work/zint.txt"

echo
cat "$work"/itf-14.md "$work"/gs1-128.md "$work"/gs1-qr.md "$work"/gs1-datamatrix.md
echo
python3 - "$work" <<'PY'
import json, sys
print("| symbol | zint time / ours | goal |")
print("|---|---|---|")
for name, goal in (("itf-14", 1.0), ("gs1-128", 1.0), ("gs1-qr", 1 / 1.5), ("gs1-datamatrix", 1 / 1.5)):
    with open(f"{sys.argv[1]}/{name}.json") as f:
        means = {r["command"]: r["mean"] for r in json.load(f)["results"]}
    ratio = means[f"zint {name}"] / means[f"codicebarre-cli {name}"]
    print(f"| {name} | {ratio:.2f} | >= {goal:.2f} |")
PY
