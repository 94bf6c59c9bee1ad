#include "engine/page_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/picture_size.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

double MmPerUnit(const Drawing& d) {
  switch (d.Unit) {
    case DrawingUnit::Pixel:
      return 25.4 / d.Dpi;
    case DrawingUnit::Module:
      return d.ModuleMm;
    case DrawingUnit::Millimetre:
      break;
  }
  return 1.0;
}

// Units to dots: the nearest dot edge, halves up (never to even, which would make bars of one
// width alternate by a dot).
struct DotMap {
  double dotsPerUnit;
  long long operator()(double units) const {
    const double v = std::floor(units * dotsPerUnit + 0.5);
    return static_cast<long long>(std::clamp(v, -1e15, 1e15));
  }
};

}  // namespace

std::int32_t PageDotsWide(const Drawing& page, double dpi) {
  return RoundToInt32(static_cast<long double>(page.Width * MmPerUnit(page) * dpi / 25.4));
}

std::int32_t PageDotsHigh(const Drawing& page, double dpi) {
  return RoundToInt32(static_cast<long double>(page.Height * MmPerUnit(page) * dpi / 25.4));
}

gfx::Bitmap RasterizePage(const Drawing& d, double dpi) {
  const ImageSize size = CheckImageSize(
      std::nearbyintl(static_cast<long double>(d.Width) * MmPerUnit(d) * dpi / 25.4),
      std::nearbyintl(static_cast<long double>(d.Height) * MmPerUnit(d) * dpi / 25.4), dpi);
  gfx::Bitmap bitmap(size.Width, size.Height);
  const DotMap dots{MmPerUnit(d) * dpi / 25.4};
  const long long reduction = std::max(0LL, dots(d.BarReduction));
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
    const long long top = dots(run.Baseline) - gfx::TextAscent(font);
    gfx::DrawText(bitmap, font, ClampToInt32(dots(run.X)), ClampToInt32(top), run.Text, clip);
  }
  return bitmap;
}

}  // namespace codicebarre
