#include "engine/page_raster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <vector>

#include "engine/drawing_units.h"
#include "engine/picture_size.h"
#include "engine/raster_shapes.h"
#include "util/saturate.h"

namespace codicebarre {

std::int32_t PageDotsWide(const Drawing& page, double dpi) {
  return RoundToInt32(static_cast<long double>(page.Width * MmPerUnit(page) * dpi / 25.4));
}

std::int32_t PageDotsHigh(const Drawing& page, double dpi) {
  return RoundToInt32(static_cast<long double>(page.Height * MmPerUnit(page) * dpi / 25.4));
}

Result<gfx::Bitmap> RasterizePage(const Drawing& d, double dpi) {
  const Result<ImageSize> size = CheckImageSize(
      std::nearbyintl(static_cast<long double>(d.Width) * MmPerUnit(d) * dpi / 25.4),
      std::nearbyintl(static_cast<long double>(d.Height) * MmPerUnit(d) * dpi / 25.4), dpi);
  if (!size) return size.error();
  gfx::Bitmap bitmap(size->Width, size->Height);
  raster_detail::PaintOnDots(d, bitmap, DotMap{MmPerUnit(d) * dpi / 25.4, 1e15});
  return bitmap;
}

namespace {

// A black rectangle on the band: columns [x0, x1), rows [y0, y1).
struct Box {
  std::int32_t x0, y0, x1, y1;
};

// The boxes painted black on a two-colour band (white, its dots not grey) as FillRect paints each:
// between two rows where a box begins or ends every row is the same, so the first of them is
// painted and copied to the others. A symbol's bars, hundreds of rows high, are painted once.
void PaintBoxes(std::vector<Box>& boxes, gfx::MonoBitmap& band) {
  if (boxes.empty()) return;
  std::vector<std::int32_t> edges;
  edges.reserve(boxes.size() * 2);
  for (const Box& b : boxes) {
    edges.push_back(b.y0);
    edges.push_back(b.y1);
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.y0 < b.y0; });
  std::vector<const Box*> active;
  std::size_t next = 0;
  for (std::size_t e = 0; e + 1 < edges.size(); ++e) {
    const std::int32_t from = edges[e], to = edges[e + 1];
    std::erase_if(active, [from](const Box* b) { return b->y1 <= from; });
    while (next < boxes.size() && boxes[next].y0 <= from) active.push_back(&boxes[next++]);
    if (active.empty()) continue;
    for (const Box* b : active) band.FillRect(b->x0, from, b->x1 - 1, from, gfx::kBlack);
    for (std::int32_t y = from + 1; y < to; ++y)
      std::memcpy(band.Row(y), band.Row(from), band.Stride());
  }
}

template <class Picture>
void PaintPageArea(const Drawing& d, double dpi, std::int32_t left, std::int32_t top,
                   Picture& band) {
  if (band.Empty()) return;
  if constexpr (std::is_same_v<Picture, gfx::MonoBitmap>)
    band.Clear();
  else
    band.FillRect(0, 0, band.Width() - 1, band.Height() - 1, gfx::kWhite);
  const DotMap dots{MmPerUnit(d) * dpi / 25.4, 1e15};
  const long long reduction = std::max(0LL, dots(d.BarReduction));
  const long long right = static_cast<long long>(left) + band.Width();
  const long long bottom = static_cast<long long>(top) + band.Height();
  // Positions on the band: the page's dot less the band's corner.
  const auto onBand = [](long long dot, long long corner) { return ClampToInt32(dot - corner); };
  std::vector<Box> boxes;
  for (const FilledRect& rect : d.Rects) {
    const std::optional<DotRect> r = OnDots(rect, reduction, dots);
    if (!r) continue;
    const long long l = std::max<long long>(r->Left, left), t = std::max<long long>(r->Top, top);
    const long long rr = std::min(r->Right, right), b = std::min(r->Bottom, bottom);
    if (l >= rr || t >= b) continue;
    if constexpr (std::is_same_v<Picture, gfx::MonoBitmap>)
      boxes.push_back({onBand(l, left), onBand(t, top), onBand(rr, left), onBand(b, top)});
    else
      band.FillRect(onBand(l, left), onBand(t, top), onBand(rr - 1, left), onBand(b - 1, top),
                    gfx::kBlack);
  }
  if constexpr (std::is_same_v<Picture, gfx::MonoBitmap>) PaintBoxes(boxes, band);
  for (const GlyphRun& run : d.Glyphs) {
    gfx::Font font;
    font.Face = run.Face;
    font.Colour = gfx::kBlack;
    font.Pixels = std::max(1, ClampToInt32(dots(run.Size)));
    const long long cellTop = dots(run.Baseline) - gfx::TextAscent(font);
    // A run whose every glyph lies above or below the band is not drawn (a glyph may reach an em
    // beyond its cell).
    if (cellTop - font.Pixels >= bottom || cellTop + gfx::TextHeight(font) + font.Pixels <= top)
      continue;
    gfx::Rect clip{0, 0, band.Width(), band.Height()};
    if (run.Clip) {
      clip.left = std::max(clip.left, onBand(dots(run.Clip->Left), left));
      clip.top = std::max(clip.top, onBand(dots(run.Clip->Top), top));
      clip.right = std::min(clip.right, onBand(dots(run.Clip->Right), left));
      clip.bottom = std::min(clip.bottom, onBand(dots(run.Clip->Bottom), top));
    }
    gfx::DrawText(band, font, onBand(dots(run.X), left), onBand(cellTop, top), run.Text, clip);
  }
}

}  // namespace

void RasterizePageArea(const Drawing& page, double dpi, std::int32_t left, std::int32_t top,
                       gfx::Bitmap& band) {
  PaintPageArea(page, dpi, left, top, band);
}

void RasterizePageArea(const Drawing& page, double dpi, std::int32_t left, std::int32_t top,
                       gfx::MonoBitmap& band) {
  PaintPageArea(page, dpi, left, top, band);
}

}  // namespace codicebarre
