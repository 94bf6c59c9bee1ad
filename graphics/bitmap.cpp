#include "graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace codicebarre::gfx {

Bitmap::Bitmap(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3, 0xFF) {
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
}

std::uint32_t PixelsPerMetre(double dpi) {
  const double ppm = std::nearbyint(dpi / 0.0254);
  if (!(ppm >= 1)) return 1;
  return ppm >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(ppm);
}

Color Bitmap::Pixel(int x, int y) const {
  const std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  return Color{p[0], p[1], p[2]};
}

void Bitmap::SetPixel(int x, int y, Color c) {
  if (!Contains(x, y)) return;
  std::uint8_t* p = Row(y) + static_cast<std::size_t>(x) * 3;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

void Bitmap::FillRect(int x0, int y0, int x1, int y1, Color c) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  const std::size_t n = static_cast<std::size_t>(x1 - x0 + 1);
  for (int y = y0; y <= y1; ++y) {
    std::uint8_t* p = Row(y) + static_cast<std::size_t>(x0) * 3;
    if (c.r == c.g && c.g == c.b) {
      std::memset(p, c.r, n * 3);
    } else {
      for (std::size_t i = 0; i < n; ++i, p += 3) {
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
      }
    }
  }
}

}  // namespace codicebarre::gfx
