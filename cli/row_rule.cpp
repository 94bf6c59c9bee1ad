#include "cli/row_rule.h"

#include "cli/text.h"
#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "util/unicode.h"

namespace codicebarre::cli {

CheckedCode Checked(const std::string& typed, CheckMode mode, SymbologyChoice chosen,
                    std::optional<int> indicator) {
  CheckedCode checked;
  std::string code = typed;
  // --indicator builds the GTIN-14 of another packaging level from a GTIN-13's digits, its check
  // digit verified as the check mode says; what follows sees the GTIN-14.
  if (indicator && chosen && IsGs1(*chosen)) {
    const CodeReading trimmed = ReadCode(FromUtf8(code), Symbology::Ean13);
    if (trimmed.Trimmed) checked.notes.emplace_back(kBlanksRemoved);
    const IndicatorGtin gtin = WithIndicator(ToUtf8(trimmed.Code), *indicator);
    if (gtin.Refusal) {
      checked.code = code;
      checked.error = gtin.Refusal;
      return checked;
    }
    if (!gtin.Warning.empty() && (mode == CheckMode::Verify || mode == CheckMode::Add)) {
      checked.code = code;
      checked.error = Error("verifica: " + gtin.Warning);
      return checked;
    }
    if (!gtin.Warning.empty() && mode == CheckMode::Warn)
      checked.warning =
          "attenzione: " + gtin.Warning + ": il GTIN-14 è calcolato dalle prime 12 cifre";
    checked.notes.push_back(gtin.Note);
    checked.code = gtin.Gtin14;
    return checked;
  }
  checked.code = code;
  // Only --check none draws any text as the encoder encodes it.
  if (mode == CheckMode::None) return checked;
  const CodeReading reading = ReadCode(FromUtf8(code), chosen);
  if (reading.Trimmed) checked.notes.emplace_back(kBlanksRemoved);
  if (!reading.Note.empty()) checked.notes.push_back(reading.Note);
  std::u16string text = reading.Code;
  checked.code = ToUtf8(text);
  // "Automatico" keeps the rules the program has always had; a kind the user chose, or an
  // add-on, is verified by the input rule and completed by the digit that satisfies it.
  if (chosen || text.find(u'+') != text.npos) {
    if (mode == CheckMode::Add && (reading.Refusal || !reading.Warning.empty())) {
      if (const std::optional<std::u16string> completed =
              CompleteCheckDigitFor(reading.Kind, text)) {
        checked.code = ToUtf8(*completed);
        return checked;
      }
    }
    if (reading.Refusal)
      checked.error = reading.Refusal;
    else if (!reading.Warning.empty() && mode != CheckMode::Warn)
      checked.error = Error("verifica: " + reading.Warning);
    else if (!reading.Warning.empty())
      checked.warning = "attenzione: " + reading.Warning + ": disegnato come è scritto";
    return checked;
  }
  switch (mode) {
    case CheckMode::None:
    case CheckMode::Warn:
      if (reading.Refusal)
        checked.error = reading.Refusal;
      else if (!reading.Warning.empty())
        checked.warning = "attenzione: " + reading.Warning + ": disegnato come è scritto";
      break;
    case CheckMode::Add:
      if (Error why = CompleteCheckDigit(&text, &checked.warning)) {
        // A number of the right length whose check digit is wrong fails its verification.
        if (CheckCode(text).status == CheckDigitVerdict::Status::WrongDigit)
          checked.error = Error("verifica: " + why.message());
        else
          checked.error = std::move(why);
      } else {
        checked.code = ToUtf8(text);
        if (!checked.warning.empty()) checked.warning = "attenzione: " + checked.warning;
      }
      break;
    case CheckMode::Verify:
      if (const Error v = VerifyCheckDigit(text)) checked.error = Error("verifica: " + v.message());
      break;
  }
  return checked;
}

namespace {

// The digits of a whole code of the kind, for a number that lost its leading zeros: under
// "Automatico" the nearest of 8, 12, 13, 14 at or above what it has; 0 for a kind that has none.
std::size_t FullLength(SymbologyChoice kind, std::size_t has) {
  if (!kind) {
    for (const std::size_t n : {8, 12, 13, 14})
      if (has <= n) return n;
    return 0;
  }
  return RowOf(*kind).FullLength;
}

}  // namespace

RowSymbol RowToSymbol(const ListLine& line, CheckMode mode, SymbologyChoice runKind, RowUse use,
                      std::optional<int> indicator) {
  RowSymbol row;
  row.kind = runKind;
  if (!line.error.empty()) {
    row.shown = line.shownCode;
    row.checked.error = Error(line.error);
    return row;
  }
  // The add-on of its --addon-column, as if typed after "+".
  row.shown = line.addOn.empty() ? line.code : line.code + "+" + line.addOn;
  row.invalid = true;
  if (!line.kind.empty() && !ParseSymbologyChoice(line.kind, &row.kind)) {
    row.checked.error =
        Error("tipo \"" + Escaped(line.kind) + "\" sconosciuto: vale " + SymbologyChoices());
    return row;
  }
  const bool gs1 = row.kind && IsGs1(*row.kind);
  // Only the EAN/UPC family takes an add-on; joined after "+" it would become part of an ITF-14's
  // digits or, "+" being a character GS1 allows, of an element string's last field.
  if (!line.addOn.empty() && gs1) {
    row.checked.error = Error(std::string(SymbologyName(*row.kind)) +
                              " non porta componenti aggiuntive: la colonna --addon-column ha \"" +
                              Escaped(line.addOn) + "\"");
    return row;
  }
  // The module pattern is EAN/UPC's; a GS1 symbol has none to print.
  if (use == RowUse::Pattern && gs1) {
    row.checked.error = Error(std::string("--pattern vale per i codici EAN/UPC, non per ") +
                              SymbologyName(*row.kind));
    return row;
  }
  // Labels are laid out for the EAN/UPC family: a GS1 row is refused alone, as -s is for the run.
  if (use == RowUse::Labels && row.kind && !RowOf(*row.kind).OnLabels) {
    row.checked.error =
        Error(std::string("le etichette (--sheet, --label, zpl) valgono per i codici EAN/UPC, non "
                          "ancora per ") +
              SymbologyName(*row.kind));
    return row;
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
    const std::size_t full = FullLength(row.kind, line.code.size());
    if (full > line.code.size()) {
      code.insert(0, full - line.code.size(), '0');
      padded = true;
      row.shown = line.addOn.empty() ? code : code + "+" + line.addOn;
    }
  }
  row.checked = Checked(row.shown, applied, row.kind, indicator);
  if (padded) row.checked.notes.insert(row.checked.notes.begin(), "zeri iniziali aggiunti");
  row.invalid = static_cast<bool>(row.checked.error);
  return row;
}

}  // namespace codicebarre::cli
