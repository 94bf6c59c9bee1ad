#include "engine/symbology.h"

#include <algorithm>

#include "engine/check_digit.h"
#include "engine/encoder.h"
#include "engine/settings.h"
#include "engine/symbology/kinds.h"
#include "engine/symbology/resolve.h"
#include "engine/upc_e.h"

namespace codicebarre {

namespace {
// Lower case without hyphens: "EAN-13" and "ean13" are one name.
std::string Folded(std::string_view name) {
  std::string out;
  for (char c : name) {
    if (c == '-') continue;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

bool IsAsciiDigits(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

const char* SymbologyName(Symbology kind) {
  return RowOf(kind).Name;
}

bool ParseSymbologyChoice(std::string_view name, SymbologyChoice* choice) {
  const std::string folded = Folded(name);
  if (folded == kAutomaticOption || folded == "automatico") {
    choice->reset();
    return true;
  }
  for (const KindRow* k : Kinds()) {
    if (Folded(k->Option) != folded) continue;
    *choice = k->Kind;
    return true;
  }
  return false;
}

std::string SymbologyChoices() {
  std::string out = kAutomaticOption;
  for (const KindRow* k : Kinds()) out += std::string("|") + k->Option;
  return out;
}

Symbology SymbologyOf(std::u16string_view text) {
  text = text.substr(0, text.find(u'+'));
  if (text.size() == 12) return Symbology::UpcA;
  return text.size() > 8 ? Symbology::Ean13 : Symbology::Ean8;
}

Symbology KindFor(SymbologyChoice chosen, std::u16string_view text) {
  return chosen ? *chosen : SymbologyOf(text);
}

const SymbolGeometry& GeometryOf(SymbolForm form) {
  switch (form) {
    case SymbolForm::Ean13:
      return kEan13Geometry;
    case SymbolForm::UpcA:
      return kUpcAGeometry;
    case SymbolForm::UpcE:
      return kUpcEGeometry;
    case SymbolForm::Ean8:
      break;
  }
  return kEan8Geometry;
}

Symbology KindOfForm(SymbolForm form) {
  switch (form) {
    case SymbolForm::Ean8:
      return Symbology::Ean8;
    case SymbolForm::UpcA:
      return Symbology::UpcA;
    case SymbolForm::UpcE:
      return Symbology::UpcE;
    case SymbolForm::Ean13:
      break;
  }
  return Symbology::Ean13;
}

SymbolForm DefaultForm(Symbology kind) {
  return RowOf(kind).Form;
}

const SymbolGeometry& GeometryOf(Symbology kind) {
  return GeometryOf(DefaultForm(kind));
}

bool InGuard(SymbolForm form, int m) {
  const auto guards = GeometryOf(form).Guards;
  return std::any_of(guards.begin(), guards.end(),
                     [m](const GuardRange& g) { return m >= g.From && m <= g.To; });
}

bool InGuard(Symbology kind, int m) {
  return InGuard(DefaultForm(kind), m);
}

SymbolParts PartsOf(Symbology kind, std::u16string_view code, bool upcAsUpc) {
  SymbolParts parts;
  const std::size_t plus = code.find(u'+');
  std::u16string_view main = code.substr(0, plus);
  if (plus != code.npos) parts.AddOn = std::u16string(code.substr(plus + 1));
  parts.Form = DefaultForm(kind);
  RowOf(kind).Parts(main, code, upcAsUpc, parts);
  return parts;
}

bool DrawsUpcA(const SymbolSettings& s, const Symbol& symbol) {
  if (symbol.Kind != Symbology::UpcA) return false;
  const std::u16string_view code = symbol.Code;
  if (s.Chosen) return true;
  if (s.Layout != SymbolLayout::Gs1) return false;
  const std::u16string_view main = code.substr(0, code.find(u'+'));
  return main.size() == 12 && IsAsciiDigits(main) &&
         CheckDigitFor(main.substr(0, 11)) == main[11] - u'0';
}

TRenderContext EncodeParts(const SymbolParts& parts) {
  TRenderContext context;
  context.Code = parts.Digits;
  context.Form = parts.Form;
  context.AddOn = parts.AddOn;
  context.Kind = KindOfForm(parts.Form);
  StartPattern(context);
  EncodePattern(context);
  return context;
}

TRenderContext EncodeCode(Symbology kind, std::u16string code) {
  TRenderContext context = EncodeParts(PartsOf(kind, code));
  context.Kind = kind;
  return context;
}

}  // namespace codicebarre
