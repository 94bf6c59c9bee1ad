#!/usr/bin/env bash
# Draws one matrix of codes x layouts x resolutions x depths x formats with two builds of
# codicebarre-cli and says where their files differ. Run by hand (not by the tests) around a change
# that must keep every picture: build the old tree first and keep its binary.
#
#   bench/compare_outputs.sh OLD_CLI NEW_CLI [WORK_DIR]
#
# BMP, SVG: identical bytes. PDF, EPS: identical bytes once creation dates are taken out.
# PNG: identical decoded pixels, bit depth, colour type and pHYs (the encoder may differ).
# Exit status and standard output must agree too; standard error is compared and its differences
# are listed, but only counted as warnings, since a change may word its reports differently.
set -euo pipefail
old=$(realpath "$1")
new=$(realpath "$2")
work=${3:-$(mktemp -d)}
mkdir -p "$work/old" "$work/new"

codes=(5901234123457 96385074 036000291452 ABC "" 59012341234570)
layouts=(screen gs1)
raster_formats=(bmp png)
vector_formats=(svg pdf eps)

# PNG facts that must survive a change of encoder.
png_facts() {
  identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig] %x %y %U %w %h\n' "$1"
  convert "$1" -depth 8 rgba:- | md5sum
}
# PDF and EPS without the lines that carry the time of writing.
undated() {
  LC_ALL=C sed -e '/CreationDate/d' -e '/ModDate/d' "$1"
}

runs=0 differ=0 warned=0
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
  cmp -s "$o/stdout" "$n/stdout" || bad+=("stdout")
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
      *.pdf | *.eps) cmp -s <(undated "$f") <(undated "$n/$base") || bad+=("$base content") ;;
      *) cmp -s "$f" "$n/$base" || bad+=("$base bytes") ;;
    esac
  done
  for f in "$n"/*; do
    base=$(basename "$f")
    [ -e "$o/$base" ] || bad+=("$base new")
  done
  if ((${#bad[@]})); then
    differ=$((differ + 1))
    echo "DIFFERS $name: ${bad[*]} (codicebarre-cli $*)"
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
      for fmt in "${vector_formats[@]}"; do
        compare_run "c$ci-$layout-$dpi.$fmt" --check none --layout "$layout" "${dpi_args[@]}" \
          -o "out.$fmt" -- "$code"
      done
    done
  done
  # The default picture of each code, named by the tool itself.
  compare_run "c$ci-default" --check none -- "$code"
done
# A few sizes away from the defaults.
for args in "--height 31 --module 1" "--height 500 --module 13" "--layout gs1 --dpi 203 --magnification 80" \
  "--layout gs1 --dpi 300 --x 0.264 --reduction 0.05" "--layout gs1 --height-mm 20 --marks" \
  "--layout gs1 --dpi 600 --magnification 200 --depth 1"; do
  for fmt in bmp png svg pdf eps; do
    # shellcheck disable=SC2086
    compare_run "sizes-$(echo "$args" | tr -c 'a-z0-9' _).$fmt" --check none $args -o "out.$fmt" \
      -- 5901234123457
  done
done

echo "$runs runs, $differ with different files or status, $warned with different messages only"
echo "files in $work"
[ "$differ" -eq 0 ]
