#include "graphics/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace codicebarre::gfx {
namespace {

constexpr Color kPenColor = kBlack;

bool IsAxisAlignedRectangle(std::span<const Point> p) {
  if (p.size() != 4) return false;
  return (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) ||
         (p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y);
}

// Cohen-Sutherland against [0, w) x [0, h), in 64-bit so far-away corners cannot overflow.
bool ClipLine(long long& x0, long long& y0, long long& x1, long long& y1, long long w,
              long long h) {
  auto code = [&](long long x, long long y) {
    return (x < 0 ? 1 : 0) | (x >= w ? 2 : 0) | (y < 0 ? 4 : 0) | (y >= h ? 8 : 0);
  };
  int c0 = code(x0, y0);
  int c1 = code(x1, y1);
  for (;;) {
    if (!(c0 | c1)) return true;
    if (c0 & c1) return false;
    const int c = c0 ? c0 : c1;
    const double dx = static_cast<double>(x1 - x0);
    const double dy = static_cast<double>(y1 - y0);
    double x = 0;
    double y = 0;
    if (c & 8) {
      y = static_cast<double>(h - 1);
      x = static_cast<double>(x0) + dx * (y - static_cast<double>(y0)) / dy;
    } else if (c & 4) {
      y = 0;
      x = static_cast<double>(x0) + dx * (y - static_cast<double>(y0)) / dy;
    } else if (c & 2) {
      x = static_cast<double>(w - 1);
      y = static_cast<double>(y0) + dy * (x - static_cast<double>(x0)) / dx;
    } else {
      x = 0;
      y = static_cast<double>(y0) + dy * (x - static_cast<double>(x0)) / dx;
    }
    const long long rx = std::llround(x);
    const long long ry = std::llround(y);
    if (c == c0) {
      x0 = rx;
      y0 = ry;
      c0 = code(x0, y0);
    } else {
      x1 = rx;
      y1 = ry;
      c1 = code(x1, y1);
    }
  }
}

}  // namespace

void Canvas::Line(Point a, Point b, Color c) {
  long long x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
  if (!ClipLine(x0, y0, x1, y1, bitmap_->Width(), bitmap_->Height())) return;
  const long long dx = std::llabs(x1 - x0);
  const long long dy = -std::llabs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  long long err = dx + dy;
  for (;;) {
    bitmap_->SetPixel(static_cast<int>(x0), static_cast<int>(y0), c);
    if (x0 == x1 && y0 == y1) break;
    const long long e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

void Canvas::Polygon(std::span<const Point> points) {
  if (points.empty()) return;
  const bool fill = brush_style_ == BrushStyle::Solid;

  if (IsAxisAlignedRectangle(points)) {
    const auto [xmin, xmax] = std::minmax({points[0].x, points[2].x});
    const auto [ymin, ymax] = std::minmax({points[0].y, points[2].y});
    if (fill && brush_color_ == kPenColor) {
      bitmap_->FillRect(xmin, ymin, xmax, ymax, kPenColor);
      return;
    }
    if (fill) bitmap_->FillRect(xmin, ymin, xmax, ymax, brush_color_);
  } else if (fill) {
    // Even-odd fill, a pixel belonging to the polygon when its centre lies inside.
    int ymin = points[0].y;
    int ymax = points[0].y;
    for (const Point& p : points) {
      ymin = std::min(ymin, p.y);
      ymax = std::max(ymax, p.y);
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, bitmap_->Height() - 1);
    std::vector<double> xs;
    for (int y = ymin; y <= ymax; ++y) {
      const double cy = y + 0.5;
      xs.clear();
      for (std::size_t i = 0; i < points.size(); ++i) {
        const Point& a = points[i];
        const Point& b = points[(i + 1) % points.size()];
        if ((a.y <= cy) == (b.y <= cy)) continue;
        xs.push_back(a.x + (cy - a.y) * (static_cast<double>(b.x) - a.x) / (b.y - a.y));
      }
      std::sort(xs.begin(), xs.end());
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) {
        const double from = std::max(std::ceil(xs[i] - 0.5), -1.0);
        const double to = std::min(std::floor(xs[i + 1] - 0.5), double(bitmap_->Width()));
        if (from <= to)
          bitmap_->FillRect(static_cast<int>(from), y, static_cast<int>(to), y, brush_color_);
      }
    }
  }
  for (std::size_t i = 0; i < points.size(); ++i)
    Line(points[i], points[(i + 1) % points.size()], kPenColor);
}

void Canvas::TextRect(const Rect& box, int x, int y, std::u16string_view text) {
  if (brush_style_ == BrushStyle::Solid)
    bitmap_->FillRect(box.left, box.top, box.right - 1, box.bottom - 1, brush_color_);
  DrawText(*bitmap_, font_, x, y, text, box);
}

}  // namespace codicebarre::gfx
