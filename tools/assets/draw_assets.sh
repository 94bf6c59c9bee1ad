#!/usr/bin/env bash
# Draws the program's built-in pictures (logo, product tiles, download badge, button glyphs,
# program icon) into windows/resources/. Needs ImageMagick's convert and the Liberation Sans
# fonts; the output is committed, so this runs only when a picture changes.
# Small pictures are drawn at four times their size and scaled down, which gives clean
# anti-aliased edges without hand-tuned pixels.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/windows/resources}
mkdir -p "$out/glyphs" "$out/tiles"

font_dir=${FONT_DIR:-/usr/share/fonts/truetype/liberation2}
[ -f "$font_dir/LiberationSans-Bold.ttf" ] || font_dir=/usr/share/fonts/truetype/liberation
regular="$font_dir/LiberationSans-Regular.ttf"
bold="$font_dir/LiberationSans-Bold.ttf"

# One flat palette for everything.
ink='#17324D'    # dark navy: bars, text
blue='#1F6FB8'   # brand blue
sky='#DCEBF8'    # pale blue fill
green='#2E9B4F'
red='#C8372D'
amber='#E8A317'
grey='#8A96A3'
paper='#FFFFFF'

# Strips metadata so rerunning the script gives identical files.
png_opts=(-strip -define png:exclude-chunks=date,time)

# draw4 <size> <file> <draw args...>: draws on a transparent canvas 4x as large, then scales.
draw4() {
  local size=$1 file=$2
  shift 2
  local big=$((size * 4))
  convert -size "${big}x${big}" xc:none "$@" -filter Box -resize "${size}x${size}" \
    "${png_opts[@]}" "PNG32:$file"
}

# --- 16 x 16 button glyphs --------------------------------------------------------------
# crea: a barcode with a green plus; bars sit on the 4-pixel grid so they stay crisp.
draw4 16 "$out/glyphs/crea.png" \
  -fill "$ink" \
  -draw "rectangle 4,8 7,55" -draw "rectangle 12,8 15,55" -draw "rectangle 20,8 27,55" \
  -draw "rectangle 32,8 35,55" -draw "rectangle 40,8 47,31" -draw "rectangle 52,8 55,31" \
  -fill "$green" -draw "circle 46,46 46,30" \
  -fill "$paper" -draw "rectangle 44,37 48,55" -draw "rectangle 37,44 55,48"

# chiudi: a red disc with a white cross.
draw4 16 "$out/glyphs/chiudi.png" \
  -fill "$red" -draw "circle 32,32 32,4" \
  -stroke "$paper" -strokewidth 7 -draw "line 21,21 43,43" -draw "line 43,21 21,43"

# info: a blue disc with a white "i".
draw4 16 "$out/glyphs/info.png" \
  -fill "$blue" -draw "circle 32,32 32,4" \
  -fill "$paper" -draw "circle 32,18 32,13" -draw "roundrectangle 27,26 37,51 2,2"

# copia: two sheets, the front one with text lines.
draw4 16 "$out/glyphs/copia.png" \
  -fill "$sky" -stroke "$grey" -strokewidth 4 -draw "roundrectangle 6,4 38,44 3,3" \
  -fill "$paper" -stroke "$blue" -draw "roundrectangle 24,18 58,60 3,3" \
  -stroke "$ink" -strokewidth 3 -draw "line 31,30 51,30" -draw "line 31,39 51,39" \
  -draw "line 31,48 45,48"

# salva: a floppy disk.
draw4 16 "$out/glyphs/salva.png" \
  -fill "$blue" -draw "polygon 4,8 4,56 8,60 56,60 60,56 60,14 52,4 8,4" \
  -fill "$sky" -draw "rectangle 16,4 46,22" -fill "$ink" -draw "rectangle 36,7 42,19" \
  -fill "$paper" -draw "roundrectangle 12,34 52,60 2,2" \
  -stroke "$grey" -strokewidth 3 -draw "line 18,43 46,43" -draw "line 18,51 46,51"
