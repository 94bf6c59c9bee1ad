#include "engine/raster.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/picture_size.h"
#include "engine/raster_shapes.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

std::int32_t ToDots(double units, std::int32_t dotsPerUnit) {
  return RoundToInt32(static_cast<long double>(units) * dotsPerUnit);
}

// A drawing's rectangles on a new white two-colour picture, all black: each run of rows where no
// rectangle begins or ends is painted once, in its first row, and the rest of the run copied
// from it (the same dots FillRect gives every row, in a fraction of the work for tall bars).
template <class DotEdge>
void PaintRectsByRows(const Drawing& d, gfx::MonoBitmap& bitmap, DotEdge dots) {
  struct Span {
    int x0, y0, x1, y1;  // dots covered, both ends included, inside the picture
  };
  thread_local std::vector<Span> spans;
  thread_local std::vector<int> edges;
  thread_local std::vector<const Span*> active;
  spans.clear();
  edges.clear();
  active.clear();
  const int width = bitmap.Width(), height = bitmap.Height();
  const long long reduction = std::max(0LL, static_cast<long long>(dots(d.BarReduction)));
  for (const FilledRect& rect : d.Rects) {
    const std::optional<DotRect> r = OnDots(rect, reduction, dots);
    if (!r) continue;
    const Span s{std::max(ClampToInt32(r->Left), 0), std::max(ClampToInt32(r->Top), 0),
                 std::min(ClampToInt32(r->Right - 1), width - 1),
                 std::min(ClampToInt32(r->Bottom - 1), height - 1)};
    if (s.x0 > s.x1 || s.y0 > s.y1) continue;
    spans.push_back(s);
    edges.push_back(s.y0);
    edges.push_back(s.y1 + 1);
  }
  if (spans.empty()) return;
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y0 < b.y0; });
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::size_t next = 0;  // the first span not yet begun
  for (std::size_t k = 0; k + 1 < edges.size(); ++k) {
    const int top = edges[k], end = edges[k + 1];
    std::erase_if(active, [top](const Span* s) { return s->y1 < top; });
    while (next < spans.size() && spans[next].y0 == top) active.push_back(&spans[next++]);
    if (active.empty()) continue;
    for (const Span* s : active) bitmap.FillRect(s->x0, top, s->x1, top, gfx::kBlack);
    const std::uint8_t* first = bitmap.Row(top);
    for (int y = top + 1; y < end; ++y) std::copy(first, first + bitmap.Stride(), bitmap.Row(y));
  }
}

}  // namespace

std::int32_t RasterWidth(const Drawing& d) {
  return ToDots(d.Width, d.DotsPerUnit);
}

std::int32_t RasterHeight(const Drawing& d) {
  return ToDots(d.Height, d.DotsPerUnit);
}

gfx::Bitmap RasterizeDrawing(const Drawing& d) {
  gfx::Bitmap bitmap(RasterWidth(d), RasterHeight(d));
  const std::int32_t dpu = d.DotsPerUnit;
  raster_detail::PaintOnDots(d, bitmap, [dpu](double units) { return ToDots(units, dpu); });
  return bitmap;
}

gfx::MonoBitmap RasterizeDrawingMono(const Drawing& d) {
  gfx::MonoBitmap bitmap(RasterWidth(d), RasterHeight(d));
  const std::int32_t dpu = d.DotsPerUnit;
  const auto dots = [dpu](double units) { return ToDots(units, dpu); };
  PaintRectsByRows(d, bitmap, dots);
  raster_detail::PaintGlyphsOnDots(d, bitmap, dots);
  return bitmap;
}

}  // namespace codicebarre
