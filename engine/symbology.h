#pragma once
// The kind of symbol a code is drawn as, decided once from the typed text (or chosen by the user)
// and carried as a value from there on, and what each symbol looks like in modules: where its
// guards and its human-readable characters stand. A new kind is one value here and its row in
// the table of kinds (engine/symbology/kinds.h).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/context.h"

namespace codicebarre {

enum class Symbology {
  Ean13,
  UpcA,  // twelve digits: under "Automatico" drawn as the EAN-13 symbol with a leading 0
  Ean8,
  UpcE,  // eight digits, or a UPC-A number that zero-suppresses
  Isbn,  // an EAN-13 of 978/979 (or a converted ISBN-10) with "ISBN ..." above it
  Issn,  // an EAN-13 of 977, the ISSN, its variant; "ISSN ..." above it
  Ismn,  // an EAN-13 of 979-0; "ISMN ..." above it
  // The GS1 symbols of cartons and 2D tills (engine/gs1_symbols.h): chosen, never decided by the
  // text.
  Itf14,          // 13 or 14 digits
  Gs1_128,        // a GS1 element string
  Gs1Qr,          // a GS1 Digital Link address built from an element string
  Gs1DataMatrix,  // a GS1 element string
  // GS1 DataBar: a GTIN-14 (13 digits are a GTIN-13) in one row, one short row, or two rows.
  DataBar,
  DataBarTruncated,
  DataBarStacked,
  DataBarStackedOmni,
  // An in-store EAN-13 of prefix 2: an item code and a price or weight (engine/variable_measure.h).
  VariableMeasure,
  // The GS1 Digital Link address in a plain DataMatrix (no FNC1 first).
  DataMatrixDigitalLink,
};

// What the user chose: a kind, or nothing for "Automatico" (SymbologyOf decides).
using SymbologyChoice = std::optional<Symbology>;

// "EAN-13", "UPC-A", "EAN-8", "UPC-E", "ISBN", "ISSN", "ISMN", "ITF-14", "GS1-128", "GS1 QR Code",
// "GS1 DataMatrix"
const char* SymbologyName(Symbology kind);

// The kinds a user may choose are the table of kinds (engine/symbology/kinds.h), listed after
// "Automatico".
inline constexpr const char* kAutomaticLabel = "Automatico";
inline constexpr const char* kAutomaticOption = "auto";

// "auto" (or "automatico"), "ean-13", "EAN13", "upc-e"...: true with the choice in *choice, or
// false for a name that is none.
bool ParseSymbologyChoice(std::string_view name, SymbologyChoice* choice);
// "auto|ean-13|ean-8|..." for the help and the messages.
std::string SymbologyChoices();

// The kind of symbol the typed text is drawn as, by the rule the program has always had: twelve
// characters are a UPC-A number, more than eight an EAN-13, anything shorter an EAN-8. Characters
// are counted in UTF-16 units, as the encoder reads them; an add-on after "+" does not count.
Symbology SymbologyOf(std::u16string_view text);

// The chosen kind, or SymbologyOf the text under "Automatico".
Symbology KindFor(SymbologyChoice chosen, std::u16string_view text);

// The symbol a kind is drawn as: its bars and where its digits stand.
enum class SymbolForm {
  Ean13,  // a UPC-A number under "Automatico" too, with its 0 in front
  Ean8,
  UpcA,  // UPC-A's own layout: 9X margins, the first and last digits outside the bars
  UpcE,
};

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

// The look of a symbol, in modules.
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
  // UPC-A and UPC-E: the position of the character that stands right of the symbol (the check
  // digit), in the smaller size like the leading one; 0 for none.
  int TrailingOutside = 0;
  // The least gap between the symbol and an add-on (GS1: 7X, UPC-A 9X).
  double AddOnGap = 7;
};

const SymbolGeometry& GeometryOf(SymbolForm form);
// The kind a form is the symbol of: EAN-13, EAN-8, UPC-A or UPC-E.
Symbology KindOfForm(SymbolForm form);
// The form a kind takes under "Automatico" (UPC-A as EAN-13).
SymbolForm DefaultForm(Symbology kind);
const SymbolGeometry& GeometryOf(Symbology kind);

// Whether module m (counted from 1) belongs to a guard of the form.
bool InGuard(SymbolForm form, int m);
bool InGuard(Symbology kind, int m);

// A code taken apart as its kind draws it.
struct SymbolParts {
  SymbolForm Form = SymbolForm::Ean13;
  std::u16string Digits;  // the main symbol's characters (UPC-E: its eight, not the UPC-A)
  std::u16string AddOn;   // the add-on's characters: none, 2 or 5
  std::u16string Title;   // the line above the symbol: "ISBN 978-88-06-23570-3", or empty
};

// The parts of a code as the kind draws it, whatever the text: characters that are not digits
// encode as 0 (the encoder's rule), so a text the input rule would refuse still draws, as
// --check none asks. upcAsUpc: draw a UPC-A number in UPC-A's own layout, not as EAN-13.
SymbolParts PartsOf(Symbology kind, std::u16string_view code, bool upcAsUpc = false);

// The working record of a render with the code's module pattern: Code comes back as the symbol
// shows it (a UPC-A number with its 0 in front), padded with spaces.
TRenderContext EncodeCode(Symbology kind, std::u16string code);
// The same for the parts: the form's pattern, and the add-on's in AddOnPattern.
TRenderContext EncodeParts(const SymbolParts& parts);

}  // namespace codicebarre
