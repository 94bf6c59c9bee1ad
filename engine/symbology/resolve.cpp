#include "engine/symbology/resolve.h"

#include "engine/check_digit.h"
#include "engine/gs1_symbols.h"
#include "engine/symbology/kinds.h"
#include "util/unicode.h"

namespace codicebarre {

Symbol Resolve(const SymbolRequest& request) {
  Symbol out;
  const std::u16string typed =
      request.AddOn.empty() ? request.Text : request.Text + u"+" + request.AddOn;
  std::u16string code = typed;
  std::optional<IndicatorGtin> gtin;
  if (request.Indicator && request.Chosen && RowOf(*request.Chosen).IsGs1()) {
    // N, the GTIN-13's 12 digits and a new check digit: the symbol carries the GTIN-14.
    const CodeReading trimmed = ReadCode(code, Symbology::Ean13);
    gtin = WithIndicator(ToUtf8(trimmed.Code), *request.Indicator);
    if (!gtin->Refusal) code = FromUtf8(gtin->Gtin14);
  }
  CodeReading reading = ReadCode(code, request.Chosen);
  if (gtin && gtin->Refusal) {
    reading.Code = typed;
    reading.Refusal = gtin->Refusal;
  } else if (gtin) {
    reading.Note = gtin->Note;
    if (!gtin->Warning.empty())
      reading.Warning = gtin->Warning + ": il GTIN-14 \u00e8 calcolato dalle prime 12 cifre";
  }
  out.Kind = reading.Kind;
  out.Code = std::move(reading.Code);
  out.Refusal = std::move(reading.Refusal);
  out.Warning = std::move(reading.Warning);
  out.Note = std::move(reading.Note);
  out.Trimmed = reading.Trimmed;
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

}  // namespace codicebarre
