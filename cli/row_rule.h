#pragma once
// One rule for a code, on the command line or in a list's row, whatever the run makes of it
// (files, module patterns, labels): the code resolved once (engine/symbology/resolve.h) with the
// row's kind and add-on and the check mode, and the command line's wording of its refusals,
// notes and warnings.
#include <optional>
#include <string>
#include <vector>

#include "cli/list.h"
#include "cli/options.h"
#include "engine/symbology.h"
#include "engine/symbology/resolve.h"
#include "util/error.h"

namespace codicebarre::cli {

// The code to draw under the check mode, or why it is refused, with what was said about it.
struct CheckedCode {
  std::string code;
  Error error;
  std::vector<std::string> notes;  // what the rule changed (blanks removed)
  std::string warning;             // drawn, but not the number it should be
};

// The command line's words for a symbol resolved under the check mode.
CheckedCode Worded(const Symbol& symbol, CheckMode mode);

// One code of the kind chosen (nothing: by its length) resolved under the check mode;
// indicator: --indicator, which makes a GS1 kind's GTIN-14 of a GTIN-13's digits.
Symbol CheckedSymbol(const std::string& typed, CheckMode mode, SymbologyChoice chosen,
                     std::optional<int> indicator = std::nullopt);
// The same in the command line's words.
CheckedCode Checked(const std::string& typed, CheckMode mode, SymbologyChoice chosen,
                    std::optional<int> indicator = std::nullopt);

// What the run makes of its codes.
enum class RowUse {
  Files,    // a file per code
  Pattern,  // --pattern: EAN/UPC module patterns only
  Labels,   // labels: only a symbol a scanner reads, whatever --check says
};

// A list row (or a code of the command line, as a row of it) made ready to draw.
struct RowSymbol {
  std::string shown;     // the code as the row gives it, its add-on after "+", for messages
  SymbologyChoice kind;  // the row's kind: its --symbology-column, or the run's -s
  Symbol symbol;         // the row's code resolved: what is drawn, or why the row is refused
  CheckedCode checked;   // the same in the command line's words
  // The refusal is of the code itself (kind, add-on, check digit), counted as an invalid code;
  // false for a row the list itself could not give (a malformed line, an empty code cell).
  bool invalid = false;
};
RowSymbol RowToSymbol(const ListLine& line, CheckMode mode, SymbologyChoice runKind, RowUse use,
                      std::optional<int> indicator = std::nullopt);

}  // namespace codicebarre::cli
