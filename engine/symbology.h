#pragma once
// The kind of symbol a code is drawn as, decided once from the typed text and carried as a value
// from there on, and what each kind looks like in modules: where its guards and its
// human-readable characters stand. A new kind is its encoder file with its geometry, one value
// here and one entry in symbology.cpp.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace codicebarre {

enum class Symbology {
  Ean13,
  UpcA,  // twelve digits, drawn as the EAN-13 symbol with a leading 0
  Ean8,
};

// "EAN-13", "UPC-A", "EAN-8"
const char* SymbologyName(Symbology kind);

// The kind of symbol the typed text is drawn as, by the rule the program has always had: twelve
// characters are a UPC-A number, more than eight an EAN-13, anything shorter an EAN-8. Characters
// are counted in UTF-16 units, as the encoder reads them.
Symbology SymbologyOf(std::u16string_view text);

// A module range of a guard, counted from 1, both ends included.
struct GuardRange {
  int From;
  int To;
};

// A human-readable character under its seven modules: its position in the padded code (counted
// from 1) and the symbol module (counted from 0) where its seven modules begin.
struct DigitCell {
  int Position;
  int FirstModule;
};

// The look of a kind of symbol, in modules.
struct SymbolGeometry {
  int SymbolModules;    // from the first bar of the start guard to the last of the end guard
  int ScreenModules;    // the screen layout's picture width, margins aside
  bool LeadingOutside;  // the code's first character stands left of the symbol
  std::span<const GuardRange> Guards;
  std::span<const DigitCell> Cells;
  // The GS1 light margins, in modules, and the nominal height of the ordinary bars.
  double Gs1LeftMargin;
  double Gs1RightMargin;
  double Gs1BarHeightMm;
};

const SymbolGeometry& GeometryOf(Symbology kind);

// Whether module m (counted from 1) belongs to a guard of the kind.
bool InGuard(Symbology kind, int m);

// The working record of a render with the code's module pattern: Code comes back as the symbol
// shows it (a UPC-A number with its 0 in front), padded with spaces.
TRenderContext EncodeCode(Symbology kind, std::u16string code);

}  // namespace codicebarre
