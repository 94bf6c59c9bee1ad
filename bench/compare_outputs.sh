#!/usr/bin/env bash
# Draws one matrix of codes x layouts x resolutions x depths x formats with two builds of
# codicebarre-cli and says where their files differ. Run by hand (not by the tests) around a change
# that must keep every picture: build the old tree first and keep its binary.
#
#   bench/compare_outputs.sh OLD_CLI NEW_CLI [WORK_DIR]
#
# BMP, SVG: identical bytes. ZPL: the same commands and the same dots in each graphic field
# (bench/zpl_fields.py). PNG: identical decoded pixels, bit depth, colour type and pHYs (the
# encoder may differ). PDF, EPS: written by the program itself since black became grey level 0
# (before: cairo, RGB black), so compared by what they show: the same page size to a hundredth
# of a point and the same number read by zbarimg from a 300 dpi rendering; the new files must hold
# no RGB or CMYK colour operator. A vector file's report line now gives its page in millimetres
# ("Dimensioni: 37,29 x 25,93 mm" for "Dimensioni: 113x79"), so that line is left out of the
# standard output compared for vector runs.
# Three of the sizes below are changed by design since X is snapped into GS1's 80-200 % and the
# reduction is whole dots for every file (203 dpi at 80 %: 3 dots, was 2; 300 dpi at 0.264 mm:
# 4 dots, was 3, and 0.05 mm of reduction is one dot in the vector files too; 600 dpi at 200 %:
# 15 dots, was 16): they must differ, exit as before, and are counted apart; against an old build
# that already snaps X they come out identical, and are counted apart as such.
# Exit status and standard output must agree too; for single codes standard error is compared and
# its differences are listed, but only counted as warnings, since a change may word its reports
# differently. The runs of lists, labels, ZPL, reports and read-back at the end count standard
# error as a difference: their messages are what a user of a batch reads.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work/old" "$work/new"
# A ZPL file's commands and the dots of its graphic fields, decoded by Python's zlib: the Z64
# field's bytes changed when labels were deflated a row at a time, its labels did not.
zpl_fields="$(dirname "$(realpath "$0")")/zpl_fields.py"

codes=(5901234123457 96385074 036000291452 ABC "" 59012341234570)
layouts=(screen gs1)
raster_formats=(bmp png)
vector_formats=(svg pdf eps)

# PNG facts that must survive a change of encoder.
png_facts() {
  identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %x %y %U %w %h\n' "$1"
  convert "$1" -depth 8 rgba:- | md5sum
}
# What a PDF or EPS file shows: its page in points and the number zbarimg reads at 300 dpi.
vector_facts() {
  local f=$1 png
  png=$(mktemp --suffix=.png)
  case $f in
    *.pdf)
      pdfinfo "$f" | sed -n 's/^Page size: *\([0-9.]*\) x \([0-9.]*\) pts.*/\1 \2/p' |
        awk '{printf "%.2f %.2f\n", $1, $2}'
      pdftoppm -r 300 -gray -png -singlefile "$f" "${png%.png}"
      ;;
    *.eps)
      LC_ALL=C sed -n 's/^%%HiResBoundingBox: *//p' "$f" |
        awk '{printf "%.2f %.2f\n", $3 - $1, $4 - $2}'
      gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r300 -sOutputFile="$png" "$f"
      ;;
  esac
  zbarimg --quiet --raw "$png" 2>/dev/null || echo "(nessuna lettura)"
  rm -f "$png"
}
# Colour operators other than grey in a PDF content stream or PostScript.
colour_operators() {
  LC_ALL=C grep -aE -c '( (rg|RG|k|K|sc|scn)$|setrgbcolor|setcmykcolor|DeviceRGB|DeviceCMYK)' "$1" || true
}
vector_run=0
expect_change=0
strict=0

runs=0 differ=0 warned=0 changed=0 already=0
compare_run() {  # name, then the arguments after the binary
  local name=$1
  shift
  local o="$work/old/$name" n="$work/new/$name" rc_old=0 rc_new=0
  mkdir -p "$o" "$n"
  (cd "$o" && "$old" "$@" >stdout 2>stderr) || rc_old=$?
  (cd "$n" && "$new" "$@" >stdout 2>stderr) || rc_new=$?
  runs=$((runs + 1))
  local bad=()
  [ "$rc_old" = "$rc_new" ] || bad+=("exit $rc_old -> $rc_new")
  if [ "$vector_run" = 1 ]; then
    cmp -s <(grep -v '^Dimensioni:' "$o/stdout") <(grep -v '^Dimensioni:' "$n/stdout") ||
      bad+=("stdout")
  else
    cmp -s "$o/stdout" "$n/stdout" || bad+=("stdout")
  fi
  local f base
  for f in "$o"/*; do
    base=$(basename "$f")
    case $base in stdout | stderr) continue ;; esac
    if [ ! -e "$n/$base" ]; then
      bad+=("$base missing")
      continue
    fi
    case $base in
      *.png) [ "$(png_facts "$f")" = "$(png_facts "$n/$base")" ] || bad+=("$base pixels/depth/pHYs") ;;
      *.zpl)
        cmp -s <("$zpl_fields" "$f") <("$zpl_fields" "$n/$base") || bad+=("$base commands/dots")
        ;;
      *.pdf | *.eps)
        [ "$(vector_facts "$f")" = "$(vector_facts "$n/$base")" ] || bad+=("$base page/reading")
        [ "$(colour_operators "$n/$base")" = 0 ] || bad+=("$base colour operator")
        ;;
      *) cmp -s "$f" "$n/$base" || bad+=("$base bytes") ;;
    esac
  done
  for f in "$n"/*; do
    base=$(basename "$f")
    [ -e "$o/$base" ] || bad+=("$base new")
  done
  if [ "$expect_change" = 1 ]; then
    if ((${#bad[@]})) && [ "$rc_old" = "$rc_new" ]; then
      changed=$((changed + 1))
      echo "changed by design $name: ${bad[*]}"
    elif ((${#bad[@]} == 0)); then
      already=$((already + 1))
      echo "same as the old build, which already draws it so: $name"
    else
      differ=$((differ + 1))
      echo "DIFFERS $name: expected a change of the files only, got: ${bad[*]:-none}"
    fi
  elif ((${#bad[@]})); then
    differ=$((differ + 1))
    echo "DIFFERS $name: ${bad[*]} (codicebarre-cli $*)"
  elif ! cmp -s "$o/stderr" "$n/stderr" && [ "$strict" = 1 ]; then
    differ=$((differ + 1))
    echo "DIFFERS $name: standard error: $(head -c 200 "$o/stderr" | tr '\n' '|') -> $(head -c 200 "$n/stderr" | tr '\n' '|')"
  elif ! cmp -s "$o/stderr" "$n/stderr"; then
    warned=$((warned + 1))
    echo "messages $name: $(head -c 200 "$o/stderr" | tr '\n' '|') -> $(head -c 200 "$n/stderr" | tr '\n' '|')"
  fi
}

for ci in "${!codes[@]}"; do
  code=${codes[$ci]}
  for layout in "${layouts[@]}"; do
    for dpi in 96 300 600; do
      for depth in 1 8 24; do
        for fmt in "${raster_formats[@]}"; do
          compare_run "c$ci-$layout-$dpi-$depth.$fmt" --check none --layout "$layout" \
            --dpi "$dpi" --depth "$depth" -o "out.$fmt" -- "$code"
        done
      done
    done
    for dpi in none 96 300 600; do
      dpi_args=()
      [ "$dpi" = none ] || dpi_args=(--dpi "$dpi")
      vector_run=1
      for fmt in "${vector_formats[@]}"; do
        compare_run "c$ci-$layout-$dpi.$fmt" --check none --layout "$layout" "${dpi_args[@]}" \
          -o "out.$fmt" -- "$code"
      done
      vector_run=0
    done
  done
  # The default picture of each code, named by the tool itself.
  compare_run "c$ci-default" --check none -- "$code"
done
# A few sizes away from the defaults.
for args in "--height 31 --module 1" "--height 500 --module 13" "--layout gs1 --dpi 203 --magnification 80" \
  "--layout gs1 --dpi 300 --x 0.264 --reduction 0.05" "--layout gs1 --height-mm 20 --marks" \
  "--layout gs1 --dpi 600 --magnification 200 --depth 1"; do
  case $args in
    *"--dpi 203 --magnification 80"* | *"--x 0.264 --reduction 0.05"* | *"--magnification 200"*)
      expect_change=1 ;;
    *) expect_change=0 ;;
  esac
  for fmt in bmp png svg pdf eps; do
    case $fmt in svg | pdf | eps) vector_run=1 ;; *) vector_run=0 ;; esac
    # shellcheck disable=SC2086
    compare_run "sizes-$(echo "$args" | tr -c 'a-z0-9' _).$fmt" --check none $args -o "out.$fmt" \
      -- 5901234123457
  done
  vector_run=0
  expect_change=0
done

# Lists, labels, ZPL, reports and read-back: here standard error and the exit status are part of
# what must stay, so a changed message counts as a difference (strict=1).
inputs="$work/inputs"
mkdir -p "$inputs"
printf '%s\n' 'ean;nome;prezzo' '5901234123457;Pane integrale;1,29' '96385074;Latte;0.99' \
  '036000291452;Caffè;3,38' '12A;Rotto;1' '9771234567003;Rivista;2,50' >"$inputs/list.csv"
printf '%s\n' 5901234123457 96385074 036000291452 4006381333931 >"$inputs/codes.txt"
strict=1
list_runs=(
  "batch-bmp|--batch $inputs/codes.txt"
  "batch-png-report|--batch $inputs/codes.txt -f png --report report.csv"
  "batch-svg-scan|--batch $inputs/codes.txt -f svg --scan --report report.csv"
  "batch-columns|--batch $inputs/list.csv --columns ean,nome -f png"
  "batch-check-verify|--batch $inputs/list.csv --check verify"
  "batch-dry-run|--batch $inputs/list.csv --dry-run"
  "sheet-pdf|--sheet 3x8-70x37 --batch $inputs/list.csv --text-columns nome,prezzo -o sheet.pdf"
  "sheet-png|--sheet 3x8-70x37 --batch $inputs/codes.txt -f png --dpi 150 -o sheet.png"
  "sheet-scan-report|--sheet 3x8-70x37 --batch $inputs/codes.txt --scan --report report.csv -o sheet.pdf"
  "sheet-start-copies|--sheet 3x8-70x37 --start 5 --copies 2 -o sheet.pdf -- 5901234123457"
  "sheet-with-qr|--sheet 3x8-70x37 --with-qr -o sheet.pdf -- 5901234123457"
  "label-pdf|--label 50x30 --batch $inputs/codes.txt -o roll.pdf"
  "label-zpl-203|--label 50x30 -f zpl --dpi 203 --batch $inputs/codes.txt -o roll.zpl"
  "label-zpl-300|--label 100x50 -f zpl --dpi 300 -o roll.zpl -- 5901234123457"
  "label-zpl-stdout|--label 50x30 -f zpl --dpi 203 --zpl-compress rle -o - -- 5901234123457"
  "label-tspl|--label 50x30 -f tspl --dpi 203 --batch $inputs/codes.txt -o roll.tspl"
  "label-epl-copies|--label 50x30 -f epl --dpi 300 --copies 2 -o roll.epl -- 5901234123457"
  "label-zpl-too-large|--label 5000x30 -f zpl --dpi 600 -o roll.zpl -- 5901234123457"
  "label-pdf-stdout|--label 50x30 -o - -- 5901234123457 96385074"
  "label-dry-run|--label 50x30 --batch $inputs/list.csv --text-columns nome,prezzo --dry-run"
  "sheet-bmp|--sheet 3x8-70x37 -f bmp --dpi 100 --batch $inputs/codes.txt -o sheet.bmp"
  "scan-single|--scan --layout gs1 --dpi 300 -o one.png -- 5901234123457"
  "scan-addon|--scan --layout gs1 --dpi 300 -o one.png -- 9771234567003+05"
  "scan-itf14|-s itf-14 --scan --layout gs1 --dpi 300 -o one.png -- 05901234123457"
  "gs1-128|-s gs1-128 --layout gs1 -o one.svg -- (01)05901234123457(10)L1"
  "gs1-qr|-s gs1-qr --layout gs1 -o one.svg -- (01)05901234123457"
  "gs1-dm|-s gs1-datamatrix --layout gs1 -o one.svg -- (01)05901234123457(17)271231"
  "pattern|--pattern -- 5901234123457 96385074 036000291452"
  "refused|--check verify -- 5901234123458"
)
for entry in "${list_runs[@]}"; do
  name=${entry%%|*}
  case $name in *-pdf | sheet-* | label-pdf) vector_run=1 ;; *) vector_run=0 ;; esac
  # shellcheck disable=SC2086
  compare_run "$name" ${entry#*|}
done
vector_run=0
strict=0

echo "$runs runs, $differ with different files or status, $warned with different messages only," \
  "$changed changed by design, $already meant to change but already so in the old build"
echo "files in $work"
[ "$differ" -eq 0 ]
