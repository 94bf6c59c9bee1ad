#pragma once
// Fonts for the barcode's human-readable digits. Every face name resolves to the one face that is
// built into the program (Liberation Sans, metrically identical to Arial), so every machine draws
// the same pixels whatever fonts it has installed.
#include <string>
#include <string_view>

#include "graphics/bitmap.h"

namespace codicebarre::gfx {

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

struct Font {
  std::string Name = "Arial";
  int Size = 8;  // points, at 96 pixels per inch
  Color Colour = kBlack;

  // Character height in pixels: Size x 96 / 72, halves to even (36 pt -> 48 px).
  int PixelSize() const;
  friend bool operator==(const Font&, const Font&) = default;
};

// Sum of the hinted advances of the text, in pixels.
int TextWidth(const Font& font, std::u16string_view text);
// Full cell height of the font: scaled ascender minus scaled descender, in pixels.
int TextHeight(const Font& font);
// Distance from the top of the text cell to the baseline, in pixels.
int TextAscent(const Font& font);

// Draws the text with the top-left corner of its cell at (x, y), anti-aliased in the font
// colour, touching only pixels inside clip (right column and bottom row excluded).
void DrawText(Bitmap& bitmap, const Font& font, int x, int y, std::u16string_view text,
              const Rect& clip);

}  // namespace codicebarre::gfx
