#pragma once
// A 24-bit RGB picture in memory, the drawing surface of the barcode.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace codicebarre::gfx {

struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color kBlack{0, 0, 0};
inline constexpr Color kWhite{255, 255, 255};

class Bitmap {
 public:
  Bitmap() = default;
  // A newly sized bitmap is white. Negative sizes count as 0.
  Bitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Rows are stored top to bottom, three bytes (R, G, B) per pixel, no padding.
  std::uint8_t* Row(int y) { return pixels_.data() + RowOffset(y); }
  const std::uint8_t* Row(int y) const { return pixels_.data() + RowOffset(y); }
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  Color Pixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

  // Fills columns [x0, x1] and rows [y0, y1], both ends included, clipped to the bitmap.
  void FillRect(int x0, int y0, int x1, int y1, Color c);

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  std::size_t RowOffset(int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) * 3;
  }
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace codicebarre::gfx
