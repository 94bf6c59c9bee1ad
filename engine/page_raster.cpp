#include "engine/page_raster.h"

#include <algorithm>
#include <cmath>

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

gfx::Bitmap RasterizePage(const Drawing& d, double dpi) {
  const ImageSize size = CheckImageSize(
      std::nearbyintl(static_cast<long double>(d.Width) * MmPerUnit(d) * dpi / 25.4),
      std::nearbyintl(static_cast<long double>(d.Height) * MmPerUnit(d) * dpi / 25.4), dpi);
  gfx::Bitmap bitmap(size.Width, size.Height);
  raster_detail::PaintOnDots(d, bitmap, DotMap{MmPerUnit(d) * dpi / 25.4, 1e15});
  return bitmap;
}

}  // namespace codicebarre
