#pragma once
// Pictures too large to hold whole (a sheet of labels at 1200 dpi is 9921 x 14031 dots), written
// as they are drawn, a band of rows at a time, in bounded memory: PNG and BMP pages of labels.
#include <cstdint>
#include <cstdio>
#include <functional>

#include "graphics/bitmap.h"
#include "output/formats.h"
#include "util/error.h"

namespace codicebarre {

struct PictureBands {
  std::int32_t Width = 0;
  std::int32_t Height = 0;
  // Paints rows [top, top + band.Height()) of the picture into band, which is Width wide.
  std::function<void(std::int32_t top, gfx::Bitmap& band)> Paint;
  // The same rows two-colour, exactly Paint's dots as gfx::IsInk thresholds them, for the
  // writers of 1-bit dots (label printers) that take them; empty: Paint's dots thresholded.
  std::function<void(std::int32_t top, gfx::MonoBitmap& band)> PaintMono;
};

// The rows of one band of a picture that wide: about 8 MB of it, at least one row.
std::int32_t BandRows(std::int32_t width);

// What a file of each kind can hold: PNG up to libpng's 1 000 000 dots a side; BMP up to 4 GiB
// of rows and headers (its sizes are 32-bit fields).
inline constexpr long long kMaxPngSide = 1'000'000;
inline constexpr long long kMaxBmpBytes = 0xFFFFFFFFLL;

// Why a picture of width x height dots at dpi cannot be a file of format's kind and depth, worded
// as a single picture's refusal ("Immagine troppo grande: ... pixel, ... mm a ... dpi (massimo
// ...)"), or success. Only PNG and BMP.
Error BandedSizeRefusal(long double width, long double height, const FileFormat& format);

// Writes the PNG or BMP file of the picture into an open file as its bands are painted; false
// when a write failed (errno says why; ENOMEM when memory ran out). PNG: 1 bit, 8-bit grey
// (depth 8, or any other but 1 and 24) or RGB. BMP: bottom-up as every BMP, so the bands are
// painted from the bottom.
bool WriteBands(const PictureBands& picture, const FileFormat& format, std::FILE* file);

}  // namespace codicebarre
