#pragma once
// The working record of one render, handed by reference from step to step, and the mapping of
// its symbol positions to pixels.
#include <cstdint>
#include <string>

#include "engine/short_string.h"
#include "graphics/font.h"

namespace codicebarre {

enum class Symbology;
enum class SymbolForm;

// Module pattern: "1" for a dark module, "0" for a light one; 95 modules for EAN-13 and UPC-A,
// 51 for UPC-E, and for EAN-8 the 67 modules of the symbol followed by thirteen light ones.
using ModulePattern = ShortString<95>;
// An EAN-2 (20 modules) or EAN-5 (47 modules) add-on's pattern, from its first bar.
using AddOnPattern = ShortString<47>;

struct TRenderContext {
  std::u16string Code;  // private copy of the code text; the encoder prefixes and pads it
  Symbology Kind{};
  SymbolForm Form{};
  ModulePattern Pattern;
  std::u16string AddOn;  // the add-on's characters, none, 2 or 5
  AddOnPattern AddOnBars;
  // The screen layout's geometry, in pixels.
  std::int32_t BarHeight = 0;  // top of the bars to the bottom of the digit band
  double ModuleWidth = 0;      // width of the narrowest bar or space
  std::int32_t OriginX = 1;    // where the symbol's left edge lands
  std::int32_t OriginY = 1;
  double ScaleX = 1.0;
  double ScaleY = 1.0;
  std::int32_t QuietMargin = 16;  // light margin on each side of the symbol
  std::int32_t BarBottom = 0;     // bottom image row of the digit band
  std::int32_t TextTop = 0;       // top image row of the digit band
  std::int32_t TextBand = 0;      // height of "8" in the fitted font, plus 2
  std::int32_t GuardDrop = 0;     // how much further down guard bars reach
  gfx::Font DigitFont;            // the fitted font of the human-readable characters
};

// Symbol positions (unscaled pixels from the symbol's left edge) to bitmap pixels: rounded, halves
// to even, after adding the origin.
std::int32_t MapX(const TRenderContext& context, double x);
std::int32_t MapY(const TRenderContext& context, double y);

}  // namespace codicebarre
