#include "engine/raster.h"

#include <algorithm>

#include "engine/picture_size.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

std::int32_t ToDots(double units, std::int32_t dotsPerUnit) {
  return RoundToInt32(static_cast<long double>(units) * dotsPerUnit);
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
  const long long reduction = std::max(0, ToDots(d.BarReduction, dpu));
  for (const FilledRect& rect : d.Rects) {
    long long left = ToDots(rect.Area.Left, dpu);
    long long right = ToDots(rect.Area.Right, dpu);
    const long long top = ToDots(rect.Area.Top, dpu);
    const long long bottom = ToDots(rect.Area.Bottom, dpu);
    if (rect.Bar && reduction > 0 && right - left > 1) {
      // Both edges move in by half, so the bar keeps its centre; one dot always stays.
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
    font.Pixels = std::max(1, ToDots(run.Size, dpu));
    gfx::Rect clip{0, 0, bitmap.Width(), bitmap.Height()};
    if (run.Clip)
      clip = {ToDots(run.Clip->Left, dpu), ToDots(run.Clip->Top, dpu), ToDots(run.Clip->Right, dpu),
              ToDots(run.Clip->Bottom, dpu)};
    const long long top = static_cast<long long>(ToDots(run.Baseline, dpu)) - gfx::TextAscent(font);
    gfx::DrawText(bitmap, font, ToDots(run.X, dpu), ClampToInt32(top), run.Text, clip);
  }
  return bitmap;
}

}  // namespace codicebarre
