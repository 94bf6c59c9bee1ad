#!/usr/bin/env bash
# The goal of label printers' ZPL: 1000 roll labels of 50x30 mm (EAN-13 from a list) at 203 dpi
# as ZPL (Z64) in at most the time of the same labels as our own PDF, and at most 3 kB a label.
# Paired rounds: each round runs both, in turns first, so that the machine's load falls on both
# alike; the figures are the medians of each and of the rounds' ratios (ZPL over PDF). Not part of
# the tests: run it by hand.
#   bench/zpl_pdf_bench.sh   (BUILD_DIR: build folder with codicebarre-cli; ROUNDS: 41)
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
bench_cli

work=$(mktemp -d "$shm/cb-zpl-pdf.XXXXXX")
trap 'rm -rf "$work"' EXIT
bench_codes "$work/codes.txt"
python3 - "$cli" "$work" "${ROUNDS:-41}" <<'PY'
import os, statistics, subprocess, sys, time
cli, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
roll = [cli, '-q', '--label', '50x30', '--dpi', '203', '-b', os.path.join(work, 'codes.txt')]
runs = {'pdf': roll + ['-o', os.path.join(work, 'r.pdf')],
        'zpl': roll + ['-f', 'zpl', '-o', os.path.join(work, 'r.zpl')]}
def timed(args):
    start = time.perf_counter()
    subprocess.run(args, check=True)
    return time.perf_counter() - start
for name in runs:  # warm-up: the file cache, the program's pages
    for _ in range(3):
        timed(runs[name])
times = {'pdf': [], 'zpl': []}
ratios = []
for r in range(rounds):
    order = ['pdf', 'zpl'] if r % 2 == 0 else ['zpl', 'pdf']
    got = {name: timed(runs[name]) for name in order}
    for name in got:
        times[name].append(got[name])
    ratios.append(got['zpl'] / got['pdf'])
for name in ('pdf', 'zpl'):
    t = sorted(times[name])
    print('%s: median %.1f ms (quartiles %.1f-%.1f ms), %d bytes a label' % (
        name, 1000 * statistics.median(t), 1000 * t[len(t) // 4], 1000 * t[3 * len(t) // 4],
        os.path.getsize(runs[name][-1]) // 1000))
print('ZPL / PDF: median of %d paired rounds %.2f (goal: at most 1.00)' % (
    rounds, statistics.median(ratios)))
PY
