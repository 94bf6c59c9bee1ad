#include "cli/row_rule.h"

#include "cli/text.h"
#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "util/unicode.h"

namespace codicebarre::cli {

CheckedCode Worded(const Symbol& symbol, CheckMode mode) {
  CheckedCode checked;
  checked.code = ToUtf8(symbol.Code);
  checked.error = symbol.Refusal;
  if (symbol.Trimmed) checked.notes.emplace_back(kBlanksRemoved);
  if (!symbol.Note.empty()) checked.notes.push_back(symbol.Note);
  // --check add's warning says what it changed; any other is of a code drawn as it is.
  if (!symbol.Warning.empty())
    checked.warning = "attenzione: " + symbol.Warning +
                      (mode == CheckMode::Add ? std::string()
                       : symbol.Drawn.empty() ? std::string(": disegnato come è scritto")
                                              : symbol.Drawn);
  return checked;
}

Symbol CheckedSymbol(const std::string& typed, CheckMode mode, SymbologyChoice chosen,
                     std::optional<int> indicator) {
  SymbolRequest request;
  request.Text = FromUtf8(typed);
  request.Chosen = chosen;
  request.Indicator = indicator;
  request.Check = mode;
  return Resolve(request);
}

CheckedCode Checked(const std::string& typed, CheckMode mode, SymbologyChoice chosen,
                    std::optional<int> indicator) {
  return Worded(CheckedSymbol(typed, mode, chosen, indicator), mode);
}

RowSymbol RowToSymbol(const ListLine& line, CheckMode mode, SymbologyChoice runKind, RowUse use,
                      std::optional<int> indicator) {
  RowSymbol row;
  row.kind = runKind;
  // A row refused before its code is read: the code as the row gives it.
  auto refuse = [&row](Error why) {
    row.symbol.Code = FromUtf8(row.shown);
    row.symbol.Kind = KindFor(row.kind, row.symbol.Code);
    row.symbol.Refusal = std::move(why);
    row.checked = Worded(row.symbol, CheckMode::Warn);
    return std::move(row);
  };
  if (!line.error.empty()) {
    row.shown = line.shownCode;
    return refuse(Error(line.error));
  }
  // The add-on of its --addon-column, as if typed after "+".
  row.shown = line.addOn.empty() ? line.code : line.code + "+" + line.addOn;
  row.invalid = true;
  if (!line.kind.empty() && !ParseSymbologyChoice(line.kind, &row.kind)) {
    return refuse(
        Error("tipo \"" + Escaped(line.kind) + "\" sconosciuto: vale " + SymbologyChoices()));
  }
  const bool gs1 = row.kind && IsGs1(*row.kind);
  // Only the EAN/UPC family takes an add-on; joined after "+" it would become part of an ITF-14's
  // digits or, "+" being a character GS1 allows, of an element string's last field.
  if (!line.addOn.empty() && gs1) {
    return refuse(Error(std::string(SymbologyName(*row.kind)) +
                        " non porta componenti aggiuntive: la colonna --addon-column ha \"" +
                        Escaped(line.addOn) + "\""));
  }
  // The module pattern is EAN/UPC's; a GS1 symbol has none to print.
  if (use == RowUse::Pattern && gs1) {
    return refuse(Error(std::string("--pattern vale per i codici EAN/UPC, non per ") +
                        SymbologyName(*row.kind)));
  }
  // A label is for a scanner: even under --check none only a symbol its kind reads is drawn, a
  // wrong check digit with a warning.
  const CheckMode applied =
      use == RowUse::Labels && mode == CheckMode::None ? CheckMode::Warn : mode;
  // A spreadsheet stores an EAN as a number and drops its leading zeros: they come back, up to
  // the length of the row's kind.
  std::string code = line.code;
  bool padded = false;
  if (line.codeFromNumber && line.code.find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t full = FullLengthFor(row.kind, line.code.size());
    if (full > line.code.size()) {
      code.insert(0, full - line.code.size(), '0');
      padded = true;
      row.shown = line.addOn.empty() ? code : code + "+" + line.addOn;
    }
  }
  row.symbol = CheckedSymbol(row.shown, applied, row.kind, indicator);
  row.checked = Worded(row.symbol, applied);
  if (padded) row.checked.notes.insert(row.checked.notes.begin(), "zeri iniziali aggiunti");
  row.invalid = static_cast<bool>(row.checked.error);
  return row;
}

}  // namespace codicebarre::cli
