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

// The grey value of a colour (ITU-R BT.601 weights); a grey stays what it is.
inline constexpr std::uint8_t Luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
}
// Whether a pixel is ink in a two-colour picture: thresholded at half, never dithered, so an
// anti-aliased edge goes to whichever side holds more of its coverage.
inline constexpr bool IsInk(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Luma(r, g, b) < 128;
}

// Dots per inch as the pixels per metre that BMP and PNG files hold, rounded.
std::uint32_t PixelsPerMetre(double dpi);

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
