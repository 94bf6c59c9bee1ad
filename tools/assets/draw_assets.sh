#!/usr/bin/env bash
# Draws the program's built-in pictures (logo, product tiles, download badge, button glyphs,
# program icon) into windows/resources/, and the desktop icons into packaging/icons/. Needs
# ImageMagick's convert and the Liberation Sans fonts; the output is committed, so this runs only
# when a picture changes.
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

# stampa: a printer with a sheet coming out.
draw4 16 "$out/glyphs/stampa.png" \
  -fill "$paper" -stroke "$grey" -strokewidth 3 -draw "rectangle 16,4 48,24" \
  -fill "$blue" -stroke none -draw "roundrectangle 4,20 60,46 4,4" \
  -fill "$paper" -stroke "$ink" -strokewidth 3 -draw "rectangle 16,36 48,60" \
  -draw "line 22,46 42,46" -draw "line 22,53 38,53" \
  -fill "$green" -stroke none -draw "circle 51,28 51,25"

# --- Program icon, 32 x 32, 16 colours ----------------------------------------------------
convert -size 128x128 xc:none \
  -fill "$blue" -draw "roundrectangle 4,4 123,123 22,22" \
  -fill "$paper" -draw "roundrectangle 20,24 107,103 6,6" \
  -fill "$ink" \
  -draw "rectangle 28,32 35,87" -draw "rectangle 40,32 43,87" -draw "rectangle 48,32 59,87" \
  -draw "rectangle 64,32 67,87" -draw "rectangle 72,32 79,87" -draw "rectangle 84,32 87,87" \
  -draw "rectangle 92,32 99,87" \
  -fill "$red" -draw "rectangle 22,58 105,62" \
  -filter Box -resize 32x32 -colors 16 -channel A -threshold 50% +channel \
  "${png_opts[@]}" "PNG32:$out/icon.png"

# --- Desktop icons: hicolor PNGs at the launcher sizes and a scalable SVG ----------------------
# The same drawing as the program icon, on a 128-unit grid, in full colour with soft edges. One
# list of shapes feeds both ImageMagick and the SVG, so the sizes cannot drift apart. The files
# carry the generic name; the build installs them under the application id.
icons=${ICONS_DIR:-$root/packaging/icons}
# x y width height radius colour
icon_shapes=(
  "4 4 120 120 22 $blue"
  "20 24 88 80 6 $paper"
  "28 32 8 56 0 $ink" "40 32 4 56 0 $ink" "48 32 12 56 0 $ink" "64 32 4 56 0 $ink"
  "72 32 8 56 0 $ink" "84 32 4 56 0 $ink" "92 32 8 56 0 $ink"
  "22 58 84 5 0 $red"
)
mkdir -p "$icons/scalable"
{
  echo '<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" viewBox="0 0 128 128">'
  for shape in "${icon_shapes[@]}"; do
    read -r x y w h r colour <<<"$shape"
    radius=""
    ((r)) && radius=" rx=\"$r\""
    echo "  <rect x=\"$x\" y=\"$y\" width=\"$w\" height=\"$h\"$radius fill=\"$colour\"/>"
  done
  echo '</svg>'
} >"$icons/scalable/codicebarre.svg"
# Drawn once at 1024 pixels (8 per unit; ImageMagick's rectangle includes both end pixels).
icon_draw=()
for shape in "${icon_shapes[@]}"; do
  read -r x y w h r colour <<<"$shape"
  box="$((x * 8)),$((y * 8)) $(((x + w) * 8 - 1)),$(((y + h) * 8 - 1))"
  if ((r)); then
    icon_draw+=(-fill "$colour" -draw "roundrectangle $box $((r * 8)),$((r * 8))")
  else
    icon_draw+=(-fill "$colour" -draw "rectangle $box")
  fi
done
for size in 32 48 64 128 256; do
  mkdir -p "$icons/${size}x${size}"
  convert -size 1024x1024 xc:none "${icon_draw[@]}" -filter Box -resize "${size}x${size}" \
    "${png_opts[@]}" "PNG32:$icons/${size}x${size}/codicebarre.png"
done

# --- Publisher's logo, 256 x 256 -----------------------------------------------------------
# The main window shows only its middle 164 rows, so everything sits between rows 46 and 209.
# The project is its own publisher; a distributor redraws it with their own words.
wordmark=${LOGO_WORDMARK:-codicebarre}
tagline=${LOGO_TAGLINE:-codici a barre EAN}
convert -size 1024x1024 xc:none \
  -fill '#00000022' -draw "roundrectangle 332,220 708,532 40,40" \
  -fill "$blue" -draw "roundrectangle 320,204 704,516 40,40" \
  -fill "$paper" -draw "roundrectangle 360,244 664,476 16,16" \
  -fill "$ink" \
  -draw "rectangle 384,268 395,420" -draw "rectangle 408,268 415,420" \
  -draw "rectangle 428,268 451,420" -draw "rectangle 464,268 471,420" \
  -draw "rectangle 484,268 499,420" -draw "rectangle 516,268 523,420" \
  -draw "rectangle 536,268 559,420" -draw "rectangle 572,268 579,420" \
  -draw "rectangle 592,268 599,420" -draw "rectangle 612,268 639,420" \
  -fill "$red" -draw "roundrectangle 344,336 680,348 6,6" \
  -font "$bold" -pointsize 36 -fill "$ink" -gravity north -annotate +0+428 "0 1 2 3 4 5 6 7" \
  -font "$bold" -pointsize 128 -fill "$ink" -gravity north -annotate +0+556 "$wordmark" \
  -font "$regular" -pointsize 60 -fill "$blue" -gravity north -annotate +0+710 "$tagline" \
  -filter Box -resize 256x256 "${png_opts[@]}" "PNG32:$out/logo.png"

# --- Download badge, 88 x 26, shared by the five tiles --------------------------------------
convert -size 352x104 xc:none \
  -fill '#1F7A3D' -draw "roundrectangle 2,6 349,101 44,44" \
  -fill "$green" -draw "roundrectangle 2,2 349,95 44,44" \
  -fill "$paper" -draw "rectangle 50,20 62,52" -draw "polygon 36,48 76,48 56,70" \
  -draw "rectangle 36,76 76,81" \
  -font "$bold" -pointsize 44 -gravity west -annotate +96-2 "Scarica" \
  -filter Box -resize 88x26 "${png_opts[@]}" "PNG32:$out/download.png"

# --- Product pictures -----------------------------------------------------------------------
# tile <n> <width> <colour> <name> <pictogram draw args...>: a card with a coloured field
# holding a white pictogram and the product's short name below. The bottom rows stay
# transparent so the card clears the download badge that sits just under it.
tile() {
  local n=$1 width=$2 colour=$3 name=$4
  shift 4
  local w=$((width * 4)) cx=$((width * 2))
  convert -size "${w}x384" xc:none \
    -fill '#00000026' -draw "roundrectangle 8,12 $((w - 1)),351 24,24" \
    -fill "$paper" -stroke "$colour" -strokewidth 6 \
    -draw "roundrectangle 3,3 $((w - 9)),341 22,22" -stroke none \
    -fill "$colour" -draw "roundrectangle 6,6 $((w - 12)),250 20,20" \
    -draw "rectangle 6,200 $((w - 12)),250" \
    -fill "$paper" -stroke none "$@" \
    -font "$bold" -pointsize 46 -fill "$ink" -gravity north -annotate "-3+265" "$name" \
    -filter Box -resize "${width}x96" "${png_opts[@]}" "PNG32:$out/tiles/tile$n.png"
  : "$cx"
}

# 1 Etichette: a price tag with its hole and a small barcode.
tile 1 77 "$amber" "Etichette" \
  -draw "polygon 84,60 196,60 252,116 196,172 84,172" \
  -fill "$amber" -draw "circle 208,116 208,102" \
  -draw "rectangle 104,84 111,148" -draw "rectangle 120,84 123,148" \
  -draw "rectangle 130,84 141,148" -draw "rectangle 150,84 153,148" \
  -draw "rectangle 160,84 167,148" -draw "rectangle 176,84 179,148"

# 2 Magazzino: three stacked boxes.
tile 2 77 "$green" "Magazzino" \
  -draw "rectangle 70,130 146,200" -draw "rectangle 158,130 234,200" \
  -draw "rectangle 114,52 190,122" \
  -fill "$green" -draw "rectangle 98,130 118,150" -draw "rectangle 186,130 206,150" \
  -draw "rectangle 142,52 162,72"

# 3 Fatture: an invoice sheet with lines and a total.
tile 3 76 "$blue" "Fatture" \
  -draw "polygon 92,36 188,36 216,64 216,214 92,214" \
  -fill "$blue" -draw "rectangle 110,72 170,80" -draw "rectangle 110,96 196,102" \
  -draw "rectangle 110,116 196,122" -draw "rectangle 110,136 196,142" \
  -draw "rectangle 150,172 196,186" \
  -fill '#BFD8EE' -draw "polygon 188,36 216,64 188,64"

# 4 Agenda: a calendar page with rings and a marked day.
tile 4 76 "$red" "Agenda" \
  -draw "roundrectangle 72,56 232,212 10,10" \
  -fill "$red" -draw "rectangle 72,56 232,96" \
  -fill "$paper" -draw "roundrectangle 104,40 116,74 5,5" -draw "roundrectangle 188,40 200,74 5,5" \
  -fill '#E9A7A1' \
  -draw "rectangle 88,110 112,130" -draw "rectangle 124,110 148,130" \
  -draw "rectangle 160,110 184,130" -draw "rectangle 196,110 220,130" \
  -draw "rectangle 88,142 112,162" -draw "rectangle 160,142 184,162" \
  -draw "rectangle 196,142 220,162" -draw "rectangle 88,174 112,194" \
  -draw "rectangle 124,174 148,194" -draw "rectangle 160,174 184,194" \
  -fill "$red" -draw "rectangle 124,142 148,162"

# 5 Listino: a price list with a euro sign.
tile 5 76 '#6B4FA3' "Listino" \
  -draw "roundrectangle 68,40 236,214 10,10" \
  -fill '#6B4FA3' \
  -draw "circle 92,76 92,68" -draw "rectangle 108,70 170,82" -draw "rectangle 186,70 216,82" \
  -draw "circle 92,116 92,108" -draw "rectangle 108,110 170,122" -draw "rectangle 186,110 216,122" \
  -draw "circle 92,156 92,148" -draw "rectangle 108,150 170,162" -draw "rectangle 186,150 216,162" \
  -font "$bold" -pointsize 40 -gravity northwest -annotate +188+170 "€"
