#pragma once
// The working record of one render, handed by reference from step to step.
#include <cstdint>
#include <string>

#include "engine/short_string.h"
#include "graphics/font.h"

namespace codicebarre {

// Module pattern: "1" for a dark module, "0" for a light one; 95 modules for EAN-13, and for
// EAN-8 the 67 modules of the symbol followed by thirteen light ones.
using ModulePattern = ShortString<95>;

struct TRenderContext {
  std::u16string Code;  // private copy of the code text; the encoder prefixes and pads it
  bool IsEan13 = false;
  ModulePattern Pattern;
  std::int32_t BarBottom = 0;  // bottom image row of the digit band
  std::int32_t TextTop = 0;    // top image row of the digit band
  std::int32_t TextBand = 0;   // height of "8" in the fitted font, plus 2
  std::int32_t GuardDrop = 0;  // how much further down guard bars reach
  gfx::Font DigitFont;         // the fitted font of the human-readable characters
};

}  // namespace codicebarre
