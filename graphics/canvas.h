#pragma once
// The drawing operations the barcode painter needs, on a bitmap it does not own.
#include <span>
#include <string_view>

#include "graphics/bitmap.h"
#include "graphics/font.h"

namespace codicebarre::gfx {

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

enum class BrushStyle { Solid, Clear };

class Canvas {
 public:
  explicit Canvas(Bitmap& bitmap) : bitmap_(&bitmap) {}

  Bitmap& Target() { return *bitmap_; }

  void SetBrushColor(Color c) { brush_color_ = c; }
  Color BrushColor() const { return brush_color_; }
  void SetBrushStyle(BrushStyle s) { brush_style_ = s; }
  BrushStyle GetBrushStyle() const { return brush_style_; }

  Font& GetFont() { return font_; }
  const Font& GetFont() const { return font_; }
  void SetFont(const Font& f) { font_ = f; }

  int TextWidth(std::u16string_view text) const { return gfx::TextWidth(font_, text); }
  int TextHeight(std::u16string_view /*text*/) const { return gfx::TextHeight(font_); }

  // Fills the polygon with the brush (unless clear) and outlines it with the one-pixel black
  // pen, so an axis-aligned rectangle covers every column and row between its corners, both
  // ends included. Whatever lies outside the bitmap is clipped.
  void Polygon(std::span<const Point> points);

  // Draws the text with its cell's top-left at (x, y), clipped to box (its right column and
  // bottom row excluded). A solid brush first fills the box; a clear one leaves it as it is.
  void TextRect(const Rect& box, int x, int y, std::u16string_view text);

 private:
  void Line(Point a, Point b, Color c);

  Bitmap* bitmap_;
  Color brush_color_ = kWhite;
  BrushStyle brush_style_ = BrushStyle::Solid;
  Font font_;
};

}  // namespace codicebarre::gfx
