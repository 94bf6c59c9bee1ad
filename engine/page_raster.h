#pragma once
// A page (or any drawing) as the dots of a device at a resolution: raster pages for printers and
// label printers, whose dots per millimetre are no whole number.
#include "engine/drawing.h"
#include "graphics/bitmap.h"
#include "util/result.h"

namespace codicebarre {

// The page's size in dots at dpi, rounded.
std::int32_t PageDotsWide(const Drawing& page, double dpi);
std::int32_t PageDotsHigh(const Drawing& page, double dpi);

// A white bitmap of the drawing at dpi. Every edge goes to the nearest dot edge (halves up), so a
// symbol placed on the dots keeps each bar's whole number of them; bars are narrowed by the
// reduction rounded to dots, one dot always staying. An error of kind Size for a page larger than
// the program draws.
Result<gfx::Bitmap> RasterizePage(const Drawing& page, double dpi);

// The part of the page's picture at dpi whose top-left dot is (left, top), as large as band:
// painted into band (white first), the same dots RasterizePage gives there. Nothing else is
// allocated, so a page of any size is drawn a band of rows at a time, and a label's symbol alone.
void RasterizePageArea(const Drawing& page, double dpi, std::int32_t left, std::int32_t top,
                       gfx::Bitmap& band);
// The same dots two-colour, as gfx::IsInk thresholds them, without the 24-bit picture: a label
// printer's dots.
void RasterizePageArea(const Drawing& page, double dpi, std::int32_t left, std::int32_t top,
                       gfx::MonoBitmap& band);

}  // namespace codicebarre
