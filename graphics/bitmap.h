#pragma once
// A 24-bit RGB picture in memory, the drawing surface of the barcode.
#include <cstddef>
#include <cstdint>
#include <utility>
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

// A two-colour picture drawn as such, for 1-bit files: a bit a dot, most significant first, a set
// bit white (as BMP's and PNG's 1-bit rows hold them), bits after the last dot of a row clear.
// Painting it gives exactly the dots a Bitmap painted alike would give once thresholded (IsInk):
// a dot partly covered by a glyph keeps its grey level aside until the painting ends.
class MonoBitmap {
 public:
  MonoBitmap() = default;
  // White. Negative sizes count as 0.
  MonoBitmap(int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ == 0 || height_ == 0; }
  std::size_t Stride() const { return stride_; }
  std::uint8_t* Row(int y) { return bits_.data() + static_cast<std::size_t>(y) * stride_; }
  const std::uint8_t* Row(int y) const {
    return bits_.data() + static_cast<std::size_t>(y) * stride_;
  }
  bool Ink(int x, int y) const { return (Row(y)[x / 8] & (0x80u >> (x % 8))) == 0; }

  // White again, as newly made, keeping the memory of any grey levels for the next painting.
  void Clear();
  // As Bitmap::FillRect, the colour thresholded.
  void FillRect(int x0, int y0, int x1, int y1, Color c);
  // Blends ink (black) of coverage a (1 to 255) into the dots of row y from x on, one a byte of
  // coverage (0: left as it is), as Bitmap's text drawing does.
  void Blend(int x, int y, const std::uint8_t* coverage, int count);

  // A glyph's rows of coverage, prepared for Stamp: each row's dots of coverage above half as
  // the bits of a word, the first dot the most significant, and the lighter dots (coverage 1 to
  // 127) listed. Only for glyphs at most kStampWidth dots wide.
  static constexpr int kStampWidth = 56;
  struct LightDot {
    std::uint16_t row, column;
    std::uint8_t coverage;
  };
  struct Stampable {
    int width = 0, rows = 0;
    std::vector<std::uint64_t> dark;
    std::vector<LightDot> light;
  };
  static Stampable Prepare(const std::uint8_t* coverage, int width, int rows);
  // The same dots Blend gives the glyph's rows with (x, y) its top-left dot, made a word a row
  // when every dot it covers is white or black (no grey level): a dark dot is black whatever it
  // was, and a light one keeps white's grey level. False, nothing drawn, when the glyph is not
  // wholly inside the bitmap or a dot under it is grey: Blend then.
  bool Stamp(int x, int y, const Stampable& glyph);

 private:
  int width_ = 0;
  int height_ = 0;
  std::size_t stride_ = 0;
  std::vector<std::uint8_t> bits_;
  // The grey level (1 to 254) of dots left neither white nor black by partial coverage, 0 for
  // the others; a row gets its levels at its first grey dot: the rows of glyphs only.
  std::vector<std::vector<std::uint8_t>> grey_;
  // Where dots may have a grey level: columns [left, right), rows [top, bottom); none when empty.
  struct Area {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Meets(int x0, int y0, int x1, int y1) const {
      return left < right && x0 < right && left < x1 && y0 < bottom && top < y1;
    }
  } greyArea_;
  void MayBeGrey(int x0, int y0, int x1, int y1);
};

}  // namespace codicebarre::gfx
