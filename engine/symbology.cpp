#include "engine/symbology.h"

#include <algorithm>

#include "engine/book_number.h"
#include "engine/check_digit.h"
#include "engine/encoder.h"
#include "engine/settings.h"
#include "engine/upc_e.h"

namespace codicebarre {

namespace {
constexpr ChoosableKind kKinds[] = {
    {Symbology::Ean13, "EAN-13", "ean-13"},
    {Symbology::Ean8, "EAN-8", "ean-8"},
    {Symbology::UpcA, "UPC-A", "upc-a"},
    {Symbology::UpcE, "UPC-E", "upc-e"},
    {Symbology::Isbn, "ISBN", "isbn"},
    {Symbology::Issn, "ISSN", "issn"},
    {Symbology::Ismn, "ISMN", "ismn"},
    {Symbology::Itf14, "ITF-14", "itf-14"},
    {Symbology::Gs1_128, "GS1-128", "gs1-128"},
    {Symbology::Gs1Qr, "GS1 QR Code", "gs1-qr"},
    {Symbology::Gs1DataMatrix, "GS1 DataMatrix", "gs1-datamatrix"},
};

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

const std::span<const ChoosableKind> kChoosableKinds{kKinds};

const char* SymbologyName(Symbology kind) {
  for (const ChoosableKind& k : kKinds)
    if (k.Kind == kind) return k.Label;
  return "";
}

bool ParseSymbologyChoice(std::string_view name, SymbologyChoice* choice) {
  const std::string folded = Folded(name);
  if (folded == kAutomaticOption || folded == "automatico") {
    choice->reset();
    return true;
  }
  for (const ChoosableKind& k : kKinds) {
    if (Folded(k.Option) != folded) continue;
    *choice = k.Kind;
    return true;
  }
  return false;
}

std::string SymbologyChoices() {
  std::string out = kAutomaticOption;
  for (const ChoosableKind& k : kKinds) out += std::string("|") + k.Option;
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

SymbolForm DefaultForm(Symbology kind) {
  switch (kind) {
    case Symbology::Ean8:
      return SymbolForm::Ean8;
    case Symbology::UpcE:
      return SymbolForm::UpcE;
    default:
      return SymbolForm::Ean13;
  }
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
  switch (kind) {
    case Symbology::Ean13:
    case Symbology::Ean8:
      parts.Digits = std::u16string(main);
      break;
    case Symbology::Itf14:
    case Symbology::Gs1_128:
    case Symbology::Gs1Qr:
    case Symbology::Gs1DataMatrix:
      // Not EAN/UPC symbols: drawn by engine/gs1_symbols.h, never from these parts.
      parts.Digits = std::u16string(code);
      parts.AddOn.clear();
      break;
    case Symbology::UpcA:
      if (upcAsUpc) {
        parts.Form = SymbolForm::UpcA;
        parts.Digits = std::u16string(main);
      } else {
        parts.Digits = u"0" + std::u16string(main);
      }
      break;
    case Symbology::UpcE: {
      std::string why;
      std::optional<std::u16string> suppressed;
      if (main.size() == 12 && IsAsciiDigits(main)) suppressed = SuppressUpcA(main, &why);
      parts.Digits = suppressed ? *suppressed : std::u16string(main.substr(0, 8));
      break;
    }
    case Symbology::Isbn:
    case Symbology::Issn:
    case Symbology::Ismn: {
      // The blanks of the text stay for an ISSN's variant, but not around the number.
      while (!main.empty() && main.back() == u' ') main.remove_suffix(1);
      BookNumber book = ReadBookNumber(kind, main);
      parts.Digits = std::move(book.Ean);
      parts.Title = std::move(book.Title);
      break;
    }
  }
  return parts;
}

bool DrawsUpcA(const SymbolSettings& s, std::u16string_view code) {
  if (s.Kind != Symbology::UpcA) return false;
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
  switch (parts.Form) {
    case SymbolForm::Ean8:
      context.Kind = Symbology::Ean8;
      break;
    case SymbolForm::UpcA:
      context.Kind = Symbology::UpcA;
      break;
    case SymbolForm::UpcE:
      context.Kind = Symbology::UpcE;
      break;
    case SymbolForm::Ean13:
      context.Kind = Symbology::Ean13;
      break;
  }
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
