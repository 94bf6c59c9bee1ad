#!/usr/bin/env bash
# The list window with 100 000 rows, as CSV and as an XLSX written by openpyxl (EANs as numbers):
# the time Open holds the window, the time until every row is checked and in the table (on the
# worker thread, then put in the table in steps), and the longest the window went without
# answering. Not part of the tests: run it by hand on a quiet machine.
#   bench/list_window_bench.sh   (BUILD_DIR: a build with -DCODICEBARRE_BENCH=ON, build-bench/)
set -euo pipefail
# shellcheck source=bench/common.sh
source "$(dirname "$0")/common.sh"
"$root/scripts/install-deps.sh" fixtures
bench=${BUILD_DIR:-$root/build-bench}/bench/list_window_bench
[ -x "$bench" ] || { echo "manca $bench: configurare con -DCODICEBARRE_BENCH=ON" >&2; exit 1; }

work=$(mktemp -d "$shm/cb-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 - "$work" <<'PY'
import sys
import openpyxl
work = sys.argv[1]
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Listino")
ws.append(["Codice", "Nome", "Prezzo"])
with open(work + "/listino.csv", "w", encoding="utf-8") as f:
    f.write("Codice;Nome;Prezzo\n")
    for i in range(100000):
        base = "80%010d" % (i * 7919 % 10**10)
        s = sum((3 if k % 2 == 0 else 1) * int(c) for k, c in enumerate(reversed(base)))
        code = base + str((10 - s % 10) % 10)
        name = "Prodotto n. %d, caffè" % i
        f.write("%s;%s;%d,%02d\n" % (code, name, i % 50, i % 100))
        ws.append([int(code), name, "%d,%02d" % (i % 50, i % 100)])
wb.save(work + "/listino.xlsx")
PY
for mode in "" --in-place; do
  QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config" "$bench" $mode "$work/listino.csv" \
    "$work/listino.xlsx"
done
