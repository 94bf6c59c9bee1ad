#pragma once
// How a drawing's shapes are painted on whole dots, shared by the symbol's raster (raster.cpp)
// and the page's (page_raster.cpp), which differ only in how a position becomes a dot edge.
#include <algorithm>

#include "engine/drawing.h"
#include "graphics/bitmap.h"
#include "graphics/font.h"
#include "util/saturate.h"

namespace codicebarre::raster_detail {

// dots(units) is the dot edge of a position in units, as a long long. A bar narrowed by the
// drawing's reduction loses half on each edge, so it keeps its centre; one dot always stays.
template <class DotEdge>
void PaintOnDots(const Drawing& d, gfx::Bitmap& bitmap, DotEdge dots) {
  const long long reduction = std::max(0LL, static_cast<long long>(dots(d.BarReduction)));
  for (const FilledRect& rect : d.Rects) {
    long long left = dots(rect.Area.Left);
    long long right = dots(rect.Area.Right);
    const long long top = dots(rect.Area.Top);
    const long long bottom = dots(rect.Area.Bottom);
    if (rect.Bar && reduction > 0 && right - left > 1) {
      const long long cut = std::min(reduction, right - left - 1);
      left += cut / 2;
      right -= cut - cut / 2;
    }
    if (right <= left || bottom <= top) continue;
    bitmap.FillRect(ClampToInt32(left), ClampToInt32(top), ClampToInt32(right - 1),
                    ClampToInt32(bottom - 1), gfx::kBlack);
  }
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
