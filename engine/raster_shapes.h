#pragma once
// How a drawing's shapes are painted on whole dots, shared by the symbol's raster (raster.cpp)
// and the page's (page_raster.cpp), which differ only in how a position becomes a dot edge.
#include <algorithm>

#include "engine/drawing.h"
#include "engine/drawing_units.h"
#include "graphics/bitmap.h"
#include "graphics/font.h"
#include "util/saturate.h"

namespace codicebarre::raster_detail {

template <class Picture, class DotEdge>
void PaintGlyphsOnDots(const Drawing& d, Picture& bitmap, DotEdge dots);

// dots(units) is the dot edge of a position in units, as a long long; bars are narrowed as OnDots
// says.
template <class Picture, class DotEdge>
void PaintOnDots(const Drawing& d, Picture& bitmap, DotEdge dots) {
  const long long reduction = std::max(0LL, static_cast<long long>(dots(d.BarReduction)));
  for (const FilledRect& rect : d.Rects)
    if (const std::optional<DotRect> r = OnDots(rect, reduction, dots))
      bitmap.FillRect(ClampToInt32(r->Left), ClampToInt32(r->Top), ClampToInt32(r->Right - 1),
                      ClampToInt32(r->Bottom - 1), gfx::kBlack);
  PaintGlyphsOnDots(d, bitmap, dots);
}

// The glyph runs alone, over what is painted already.
template <class Picture, class DotEdge>
void PaintGlyphsOnDots(const Drawing& d, Picture& bitmap, DotEdge dots) {
  for (const GlyphRun& run : d.Glyphs) {
    gfx::Font font;
    font.Face = run.Face;
    font.Colour = gfx::kBlack;
    font.Pixels = std::max(1, ClampToInt32(dots(run.Size)));
    gfx::Rect clip{0, 0, bitmap.Width(), bitmap.Height()};
    if (run.Clip)
      clip = {ClampToInt32(dots(run.Clip->Left)), ClampToInt32(dots(run.Clip->Top)),
              ClampToInt32(dots(run.Clip->Right)), ClampToInt32(dots(run.Clip->Bottom))};
    const long long top = static_cast<long long>(dots(run.Baseline)) - gfx::TextAscent(font);
    gfx::DrawText(bitmap, font, ClampToInt32(dots(run.X)), ClampToInt32(top), run.Text, clip);
  }
}

}  // namespace codicebarre::raster_detail
