#include "engine/symbology.h"

#include <algorithm>

#include "engine/encoder.h"

namespace codicebarre {

const char* SymbologyName(Symbology kind) {
  switch (kind) {
    case Symbology::Ean13:
      return "EAN-13";
    case Symbology::UpcA:
      return "UPC-A";
    case Symbology::Ean8:
      return "EAN-8";
  }
  return "";
}

Symbology SymbologyOf(std::u16string_view text) {
  if (text.size() == 12) return Symbology::UpcA;
  return text.size() > 8 ? Symbology::Ean13 : Symbology::Ean8;
}

const SymbolGeometry& GeometryOf(Symbology kind) {
  switch (kind) {
    case Symbology::Ean13:
    case Symbology::UpcA:
      return kEan13Geometry;
    case Symbology::Ean8:
      break;
  }
  return kEan8Geometry;
}

bool InGuard(Symbology kind, int m) {
  const auto guards = GeometryOf(kind).Guards;
  return std::any_of(guards.begin(), guards.end(),
                     [m](const GuardRange& g) { return m >= g.From && m <= g.To; });
}

TRenderContext EncodeCode(Symbology kind, std::u16string code) {
  TRenderContext context;
  context.Code = std::move(code);
  context.Kind = kind;
  StartPattern(context);
  EncodePattern(context);
  return context;
}

}  // namespace codicebarre
