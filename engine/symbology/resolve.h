#pragma once
// One typed code resolved once: what the user asked (the text, the kind chosen, the check mode,
// an indicator, an add-on cell) gives the symbol that is drawn (its kind, form, digits, add-on,
// title line, GS1 element string) with the input rule's verdict and notices. The window's preview
// resolves CurrentCode here and keeps the Symbol while the code stays; the command line resolves
// each code and each list row here (cli/row_rule.h).
#include <optional>
#include <string>

#include "engine/symbology.h"
#include "util/error.h"

namespace codicebarre {

// What is done with a check digit (--check).
enum class CheckMode {
  Warn,    // refuse what is not a number of the kind, draw a wrong check digit with a warning
  None,    // draw what is typed
  Verify,  // refuse a code whose check digit is wrong or that is not 8, 12 or 13 digits
  Add,     // append it to 7, 11 or 12 digits; verify 8 and 13
};

struct SymbolRequest {
  std::u16string Text;     // as typed
  SymbologyChoice Chosen;  // nothing: "Automatico"
  // A GS1 symbol's indicator digit: the GTIN-14 of another packaging level built from a GTIN-13
  // (engine/gs1_symbols.h, WithIndicator); ignored for the EAN/UPC family.
  std::optional<int> Indicator;
  std::u16string AddOn;  // an add-on cell of a list, joined after "+"; empty for none
  CheckMode Check = CheckMode::Warn;
};

struct Symbol {
  Symbology Kind = Symbology::Ean13;
  SymbologyChoice Chosen;  // the kind asked for; nothing: "Automatico"
  SymbolForm Form = SymbolForm::Ean13;
  std::u16string Code;    // as drawn: blanks around it removed, a GTIN-14 built from an indicator
  std::u16string Digits;  // the main symbol's characters as the form draws them
  std::u16string AddOn;
  std::u16string Title;       // "ISBN 978-88-06-23570-3", or empty
  std::string ElementString;  // a GS1 symbol's "(01)…", or empty
  Error Refusal;              // not a code of the kind: nothing is drawn
  std::string Warning;        // drawn, but wrong (a check digit), or what --check add changed
  // What is drawn in spite of the warning, after ": ", when it is not the text as typed: an
  // indicator's GTIN-14 ": il GTIN-14 è calcolato dalle prime 12 cifre"; empty otherwise.
  std::string Drawn;
  std::string Note;      // "indicatore 1: GTIN-14 …", the UPC-E's number system 1
  bool Trimmed = false;  // blanks were removed around the text
};

Symbol Resolve(const SymbolRequest& request);

// The symbol a code already checked is drawn as: the kind chosen, or the one its length decides,
// and its parts; no input rule (Resolve under CheckMode::None).
Symbol DrawnSymbol(SymbologyChoice chosen, std::u16string code);

}  // namespace codicebarre
