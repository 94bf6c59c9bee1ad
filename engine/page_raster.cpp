#include "engine/page_raster.h"

#include <algorithm>
#include <cmath>

#include "engine/picture_size.h"
#include "engine/raster_shapes.h"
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
  raster_detail::PaintOnDots(d, bitmap, DotMap{MmPerUnit(d) * dpi / 25.4});
  return bitmap;
}

}  // namespace codicebarre
