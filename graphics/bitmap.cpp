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

MonoBitmap::MonoBitmap(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
  if (width_ == 0 || height_ == 0) width_ = height_ = 0;
  stride_ = (static_cast<std::size_t>(width_) + 7) / 8;
  bits_.assign(stride_ * static_cast<std::size_t>(height_), 0xFF);
  if (const int rest = width_ % 8; rest != 0) {
    const auto last = static_cast<std::uint8_t>(0xFFu << (8 - rest));
    for (int y = 0; y < height_; ++y) Row(y)[stride_ - 1] = last;
  }
}

void MonoBitmap::Clear() {
  std::fill(bits_.begin(), bits_.end(), std::uint8_t{0xFF});
  if (const int rest = width_ % 8; rest != 0) {
    const auto last = static_cast<std::uint8_t>(0xFFu << (8 - rest));
    for (int y = 0; y < height_; ++y) Row(y)[stride_ - 1] = last;
  }
  for (std::vector<std::uint8_t>& levels : grey_) levels.clear();
  greyArea_ = {};
}

void MonoBitmap::MayBeGrey(int x0, int y0, int x1, int y1) {
  if (greyArea_.left >= greyArea_.right) {
    greyArea_ = {x0, y0, x1, y1};
    return;
  }
  greyArea_.left = std::min(greyArea_.left, x0);
  greyArea_.top = std::min(greyArea_.top, y0);
  greyArea_.right = std::max(greyArea_.right, x1);
  greyArea_.bottom = std::max(greyArea_.bottom, y1);
}

void MonoBitmap::FillRect(int x0, int y0, int x1, int y1, Color c) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, width_ - 1);
  y1 = std::min(y1, height_ - 1);
  if (x0 > x1 || y0 > y1) return;
  const bool ink = IsInk(c.r, c.g, c.b);
  const std::uint8_t level = Luma(c.r, c.g, c.b);
  const bool grey = !(c.r == c.g && c.g == c.b && (level == 0 || level == 255));
  // The bytes of the columns, and in the first and last the bits that are theirs.
  const std::size_t first = static_cast<std::size_t>(x0) / 8;
  const std::size_t last = static_cast<std::size_t>(x1) / 8;
  const auto head = static_cast<std::uint8_t>(0xFFu >> (x0 % 8));
  const auto tail = static_cast<std::uint8_t>(0xFFu << (7 - x1 % 8));
  if (grey) MayBeGrey(x0, y0, x1 + 1, y1 + 1);
  for (int y = y0; y <= y1; ++y) {
    if (grey && grey_.empty()) grey_.resize(static_cast<std::size_t>(height_));
    std::vector<std::uint8_t>* levels =
        grey_.empty() ? nullptr : &grey_[static_cast<std::size_t>(y)];
    if (levels && grey && levels->empty()) levels->assign(static_cast<std::size_t>(width_), 0);
    // What the rectangle covers has its colour now, grey or not.
    if (levels && !levels->empty())
      std::fill(levels->begin() + x0, levels->begin() + x1 + 1, grey ? level : std::uint8_t{0});
    std::uint8_t* row = Row(y);
    if (first == last) {
      row[first] = ink ? static_cast<std::uint8_t>(row[first] & ~(head & tail))
                       : static_cast<std::uint8_t>(row[first] | (head & tail));
      continue;
    }
    row[first] = ink ? static_cast<std::uint8_t>(row[first] & ~head)
                     : static_cast<std::uint8_t>(row[first] | head);
    if (last > first + 1) std::memset(row + first + 1, ink ? 0x00 : 0xFF, last - first - 1);
    row[last] = ink ? static_cast<std::uint8_t>(row[last] & ~tail)
                    : static_cast<std::uint8_t>(row[last] | tail);
  }
}

void MonoBitmap::Blend(int x, int y, const std::uint8_t* coverage, int count) {
  std::uint8_t* row = Row(y);
  std::uint8_t* levels = nullptr;
  if (!grey_.empty() && !grey_[static_cast<std::size_t>(y)].empty())
    levels = grey_[static_cast<std::size_t>(y)].data();
  for (int k = 0; k < count;) {
    // Eight dots of no coverage at once: a glyph's box is mostly paper.
    if (std::uint64_t eight; k + 8 <= count) {
      std::memcpy(&eight, coverage + k, 8);
      if (eight == 0) {
        k += 8;
        continue;
      }
    }
    const unsigned a = coverage[k];
    const int at = x + k++;
    if (a == 0) continue;
    std::uint8_t& byte = row[at / 8];
    const auto bit = static_cast<std::uint8_t>(0x80u >> (at % 8));
    const unsigned level = levels ? levels[at] : 0u;
    const unsigned p = level != 0 ? level : (byte & bit) ? 255u : 0u;
    // Bitmap's blend of black ink, each channel alike: full coverage gives black (0), and black
    // stays black; never white again.
    const unsigned blended = (p * (255 - a) + 127) / 255;
    byte = blended < 128 ? static_cast<std::uint8_t>(byte & ~bit)
                         : static_cast<std::uint8_t>(byte | bit);
    if (!levels) {
      if (blended == 0) continue;  // black, as a dot without a level is
      if (grey_.empty()) grey_.resize(static_cast<std::size_t>(height_));
      std::vector<std::uint8_t>& made = grey_[static_cast<std::size_t>(y)];
      made.assign(static_cast<std::size_t>(width_), 0);
      levels = made.data();
    }
    levels[at] = static_cast<std::uint8_t>(blended);
  }
  if (levels) MayBeGrey(x, y, x + count, y + 1);
}

MonoBitmap::Stampable MonoBitmap::Prepare(const std::uint8_t* coverage, int width, int rows) {
  Stampable g;
  if (width > kStampWidth || width <= 0 || rows <= 0) return g;
  g.width = width;
  g.rows = rows;
  g.dark.assign(static_cast<std::size_t>(rows), 0);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < width; ++c) {
      const std::uint8_t a = coverage[static_cast<std::size_t>(r) * width + c];
      if (a > 127)
        g.dark[static_cast<std::size_t>(r)] |= std::uint64_t{1} << (63 - c);
      else if (a > 0)
        g.light.push_back({static_cast<std::uint16_t>(r), static_cast<std::uint16_t>(c), a});
    }
  return g;
}

bool MonoBitmap::Stamp(int x, int y, const Stampable& g) {
  if (g.width == 0 || x < 0 || y < 0 || x + g.width > width_ || y + g.rows > height_) return false;
  // Every dot under the glyph white or black: a dot of coverage above half becomes black (on
  // white its level, 255 less the coverage, is below half, and black stays black, so no later
  // blend makes it white again: its level need not be kept), and a lighter one on white stays
  // white with 255 less the coverage as its grey level, as Blend leaves them.
  if (greyArea_.Meets(x, y, x + g.width, y + g.rows))
    for (int r = 0; r < g.rows; ++r) {
      const std::vector<std::uint8_t>& levels = grey_[static_cast<std::size_t>(y + r)];
      if (levels.empty()) continue;
      const std::uint8_t* level = levels.data() + x;
      int c = 0;
      for (; c + 8 <= g.width; c += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, level + c, 8);
        if (eight != 0) return false;
      }
      for (; c < g.width; ++c)
        if (level[c] != 0) return false;
    }
  const int shift = x % 8;
  const std::size_t first = static_cast<std::size_t>(x) / 8;
  const std::size_t bytes = (static_cast<std::size_t>(shift) + g.width + 7) / 8;
  for (int r = 0; r < g.rows; ++r) {
    const std::uint64_t dark = g.dark[static_cast<std::size_t>(r)];
    if (dark == 0) continue;
    // The row's bits at the glyph's place: 56 dots and 7 of shift fit one word.
    const std::uint64_t placed = dark >> shift;
    std::uint8_t* row = Row(y + r) + first;
    for (std::size_t b = 0; b < bytes; ++b)
      row[b] =
          static_cast<std::uint8_t>(row[b] & ~static_cast<std::uint8_t>(placed >> (56 - 8 * b)));
  }
  if (!g.light.empty() && grey_.empty()) grey_.resize(static_cast<std::size_t>(height_));
  int levelsRow = -1;
  std::uint8_t* levels = nullptr;
  for (const LightDot& d : g.light) {
    const int at = x + d.column;
    const int yy = y + d.row;
    if ((Row(yy)[at / 8] & (0x80u >> (at % 8))) == 0) continue;  // black stays black
    if (yy != levelsRow) {
      std::vector<std::uint8_t>& made = grey_[static_cast<std::size_t>(yy)];
      if (made.empty()) made.assign(static_cast<std::size_t>(width_), 0);
      levels = made.data();
      levelsRow = yy;
    }
    levels[at] = static_cast<std::uint8_t>(255 - d.coverage);
  }
  if (levels) MayBeGrey(x, y, x + g.width, y + g.rows);
  return true;
}

}  // namespace codicebarre::gfx
