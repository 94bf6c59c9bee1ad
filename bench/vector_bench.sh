#!/usr/bin/env bash
# Vector files for a whole list: codicebarre-cli --format svg against zint --batch writing SVG and
# EPS, 1000 distinct valid EAN-13 codes, each command writing into an emptied tmpfs folder.
# Paired: every round runs all commands back to back in a rotating order, so a load change on a
# shared machine hits them alike; the script reports the median time of each and the median of
# the per-round ratios, with the files' sizes. Not part of the tests: run it by hand.
#   bench/vector_bench.sh                 (BUILD_DIR: build folder; default build)
#   ROUNDS=30 bench/vector_bench.sh
#   CLI=/path/to/codicebarre-cli bench/vector_bench.sh   (a built tool; nothing is built)
set -euo pipefail
rounds=${ROUNDS:-15}
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-vbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_codes "$work/codes.txt"
python3 - "$cli" "$work" "$rounds" <<'PY'
import os, shutil, statistics, subprocess, sys, time

cli, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
codes = os.path.join(work, "codes.txt")
out = os.path.join(work, "out")
# Module 6 and height 240 (644 x 252 at 96 dpi) against zint at scale 3, as in batch_bench.sh.
commands = {
    "codicebarre-cli SVG": [cli, "--quiet", "--format", "svg", "--batch", codes, "--out-dir", out],
    "codicebarre-cli SVG, digits as text": [cli, "--quiet", "--format", "svg", "--text-as-text",
                                            "--batch", codes, "--out-dir", out],
    "zint SVG": ["zint", "--batch", "-b", "EANX_CHK", "--scale=3", "--height=40", "-i", codes,
                 "-o", os.path.join(out, "z~~~~.svg")],
    "zint EPS": ["zint", "--batch", "-b", "EANX_CHK", "--scale=3", "--height=40", "-i", codes,
                 "-o", os.path.join(out, "z~~~~.eps")],
}
names = list(commands)
times = {n: [] for n in names}
sizes = {}
loads = []
for r in range(-2, rounds):  # two warm-up rounds
    order = names[r % len(names):] + names[:r % len(names)]
    for n in order:
        shutil.rmtree(out, ignore_errors=True)
        os.mkdir(out)
        t = time.perf_counter()
        subprocess.run(commands[n], check=True, stdout=subprocess.DEVNULL)
        elapsed = time.perf_counter() - t
        if r >= 0:
            times[n].append(elapsed)
        files = [os.path.join(out, f) for f in os.listdir(out)]
        sizes[n] = (len(files), sum(os.path.getsize(f) for f in files))
    loads.append(os.getloadavg()[0])

ours = times["codicebarre-cli SVG"]
print(f"{rounds} paired rounds, 1000 EAN-13 codes each, tmpfs {work}")
print(f"load average (1 min) during the rounds: {min(loads):.1f} to {max(loads):.1f} "
      f"on {os.cpu_count()} cores")
print()
print("| command | median s | min s | files | mean file size | zint SVG time / this |")
print("|---|---|---|---|---|---|")
for n in names:
    ratio = statistics.median(z / t for z, t in zip(times["zint SVG"], times[n]))
    count, total = sizes[n]
    print(f"| {n} | {statistics.median(times[n]):.3f} | {min(times[n]):.3f} | {count} | "
          f"{total / max(count, 1) / 1024:.1f} KiB | {ratio:.2f} |")
PY
