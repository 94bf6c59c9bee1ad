#include "engine/symbology/resolve.h"

#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "engine/symbology/kinds.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

// The check mode applied to the input rule's reading: the code drawn, or why it is refused.
void ApplyCheckMode(CheckMode mode, SymbologyChoice chosen, const CodeReading& reading,
                    Symbol* out) {
  out->Code = reading.Code;
  // "Automatico" keeps the rules the program has always had; a kind the user chose, or an
  // add-on, is verified by the input rule and completed by the digit that satisfies it.
  if (chosen || reading.Code.find(u'+') != std::u16string::npos) {
    if (mode == CheckMode::Add && (reading.Refusal || !reading.Warning.empty())) {
      if (std::optional<std::u16string> completed =
              CompleteCheckDigitFor(reading.Kind, reading.Code)) {
        out->Code = std::move(*completed);
        return;
      }
    }
    if (reading.Refusal)
      out->Refusal = reading.Refusal;
    else if (!reading.Warning.empty() && mode != CheckMode::Warn)
      out->Refusal = Error("verifica: " + reading.Warning);
    else
      out->Warning = reading.Warning;
    return;
  }
  switch (mode) {
    case CheckMode::None:
    case CheckMode::Warn:
      if (reading.Refusal)
        out->Refusal = reading.Refusal;
      else
        out->Warning = reading.Warning;
      break;
    case CheckMode::Add: {
      std::u16string text = reading.Code;
      if (Error why = CompleteCheckDigit(&text, &out->Warning)) {
        // A number of the right length whose check digit is wrong fails its verification.
        out->Refusal = CheckCode(text).status == CheckDigitVerdict::Status::WrongDigit
                           ? Error("verifica: " + why.message())
                           : std::move(why);
        out->Warning.clear();
      } else {
        out->Code = std::move(text);
      }
      break;
    }
    case CheckMode::Verify:
      if (const Error v = VerifyCheckDigit(reading.Code))
        out->Refusal = Error("verifica: " + v.message());
      break;
  }
}

// --indicator: N, the GTIN-13's 12 digits and a new check digit; the symbol carries the
// GTIN-14, its GTIN-13's check digit verified as the check mode says.
void ResolveIndicator(const SymbolRequest& request, const std::u16string& typed, Symbol* out) {
  const CodeReading trimmed = ReadCode(typed, Symbology::Ean13);
  out->Trimmed = trimmed.Trimmed;
  const IndicatorGtin gtin = WithIndicator(ToUtf8(trimmed.Code), *request.Indicator);
  if (gtin.Refusal || (!gtin.Warning.empty() &&
                       (request.Check == CheckMode::Verify || request.Check == CheckMode::Add))) {
    out->Code = typed;
    out->Refusal = gtin.Refusal ? gtin.Refusal : Error("verifica: " + gtin.Warning);
    return;
  }
  const CodeReading reading = ReadCode(FromUtf8(gtin.Gtin14), request.Chosen);
  out->Code = reading.Code;
  out->Refusal = reading.Refusal;
  out->Note = gtin.Note;
  if (!gtin.Warning.empty() && request.Check == CheckMode::Warn) {
    out->Warning = gtin.Warning;
    out->Drawn = ": il GTIN-14 \u00e8 calcolato dalle prime 12 cifre";
  }
}

}  // namespace

Symbol Resolve(const SymbolRequest& request) {
  Symbol out;
  const std::u16string typed =
      request.AddOn.empty() ? request.Text : request.Text + u"+" + request.AddOn;
  if (request.Indicator && request.Chosen && RowOf(*request.Chosen).IsGs1()) {
    ResolveIndicator(request, typed, &out);
  } else if (request.Check == CheckMode::None) {
    // Only --check none draws any text as the encoder encodes it.
    out.Code = typed;
  } else {
    const CodeReading reading = ReadCode(typed, request.Chosen);
    out.Trimmed = reading.Trimmed;
    out.Note = reading.Note;
    ApplyCheckMode(request.Check, request.Chosen, reading, &out);
  }
  out.Chosen = request.Chosen;
  out.Kind = KindFor(request.Chosen, out.Code);
  SymbolParts parts = PartsOf(out.Kind, out.Code);
  out.Form = parts.Form;
  out.Digits = std::move(parts.Digits);
  out.AddOn = std::move(parts.AddOn);
  out.Title = std::move(parts.Title);
  if (RowOf(out.Kind).IsGs1() && !out.Refusal) {
    Gs1Content content;
    if (!ReadGs1Content(out.Kind, ToUtf8(out.Code), {}, &content))
      out.ElementString = std::move(content.ElementString);
  }
  return out;
}

Symbol DrawnSymbol(SymbologyChoice chosen, std::u16string code) {
  SymbolRequest request;
  request.Text = std::move(code);
  request.Chosen = chosen;
  request.Check = CheckMode::None;
  return Resolve(request);
}

}  // namespace codicebarre
