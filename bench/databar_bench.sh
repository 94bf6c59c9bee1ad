#!/usr/bin/env bash
# Times codicebarre-cli against zint, paired in one run, on 1000 GS1 DataBar Expanded symbols
# written as 1-bit BMP files by --batch, and beside them 1000 Expanded Stacked (4 segments to a
# row) and 1000 Limited. The element strings mix the encodation methods: a variable-measure GTIN
# with a weight in kilograms and a date, with a price, and a GTIN with a lot and a date. Both
# draw 4 dots a module (ours: the gs1 layout, X of 0,500 mm at 203 dpi; zint: --scale=2). Not
# part of the tests: run it by hand on a quiet machine.
#   bench/databar_bench.sh            (BUILD_DIR: build folder with codicebarre-cli; default build)
#   RUNS=20 WARMUP=5 bench/databar_bench.sh
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-databar-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
out="$work/out"

python3 - "$work" <<'PY'
import sys
work = sys.argv[1]
def check(digits):
    s = sum((3 if k % 2 == 0 else 1) * int(c) for k, c in enumerate(reversed(digits)))
    return str((10 - s % 10) % 10)
with open(f"{work}/ours.txt", "w") as ours, open(f"{work}/zint.txt", "w") as zint, \
     open(f"{work}/limited.txt", "w") as limited, \
     open(f"{work}/limited-zint.txt", "w") as limitedZint:
    for i in range(1000):
        item = "%012d" % (8012345000000 // 10 + i * 7919 % 1000000)
        measured = "9" + item + check("9" + item)
        gtin = "0" + item + check("0" + item)
        date = "27%02d%02d" % (1 + i % 12, 1 + i % 28)
        kind = i % 3
        if kind == 0:
            e = [("01", measured), ("3103", "%06d" % (100 + i * 37 % 30000)), ("15", date)]
        elif kind == 1:
            e = [("01", measured), ("3922", "%d" % (99 + i * 13 % 9000)), ("3103", "%06d" % (100 + i))]
        else:
            e = [("01", gtin), ("17", date), ("10", "L%04d" % i)]
        ours.write("".join(f"({a}){d}" for a, d in e) + "\n")
        zint.write("".join(f"[{a}]{d}" for a, d in e) + "\n")
        limited.write(gtin + "\n")  # ours: the GTIN-14; zint: its first 13 digits
        limitedZint.write(gtin[:13] + "\n")
PY

prep="rm -rf $out && mkdir $out"
hf=(hyperfine --style basic --warmup "$warmup" --runs "$runs" --prepare "$prep")
ours=("$cli" --quiet --layout gs1 --depth 1 --format bmp --header no --out-dir "$out" --dpi 203
  --x 0.5)
pair() {  # name, our options, our list, zint options, zint list
  "${hf[@]}" --export-json "$work/$1.json" --export-markdown "$work/$1.md" \
    -n "codicebarre-cli $1" "${ours[*]} $2 --batch $3" \
    -n "zint $1" "zint --batch --scale=2 $4 -i $5 -o $out/z~~~~.bmp"
}
pair databar-expanded "-s databar-expanded" "$work/ours.txt" "-b 31" "$work/zint.txt"
pair databar-expanded-stacked "-s databar-expanded-stacked" "$work/ours.txt" "-b 81 --cols=2" \
  "$work/zint.txt"
pair databar-limited "-s databar-limited" "$work/limited.txt" "-b 30" "$work/limited-zint.txt"

echo
cat "$work"/databar-expanded.md "$work"/databar-expanded-stacked.md "$work"/databar-limited.md
echo
python3 - "$work" <<'PY'
import json, sys
print("| symbol | zint time / ours | goal |")
print("|---|---|---|")
for name in ("databar-expanded", "databar-expanded-stacked", "databar-limited"):
    with open(f"{sys.argv[1]}/{name}.json") as f:
        means = {r["command"]: r["mean"] for r in json.load(f)["results"]}
    ratio = means[f"zint {name}"] / means[f"codicebarre-cli {name}"]
    goal = ">= 1.00" if name == "databar-expanded" else "(none)"
    print(f"| {name} | {ratio:.2f} | {goal} |")
PY
