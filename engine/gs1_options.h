#pragma once
// The choices that only the GS1 carton and 2D symbols have (engine/gs1_symbols.h), carried in
// SymbolSettings.
#include <string>

#include "engine/gs1_ai.h"

namespace codicebarre {

// ITF-14's bearer bars: a frame around the symbol and its quiet zones (GS1's choice for
// printing plates), bars above and below only, or none.
enum class ItfBearer { Frame, TopBottom, None };

// What a 2D GS1 symbol carries: GS1 DataMatrix the element string, the QR Code the Digital
// Link URI, unless asked otherwise (--content dl|ai).
enum class Gs1Content2D { Default, DigitalLink, ElementString };

struct Gs1Options {
  ItfBearer Bearer = ItfBearer::Frame;
  double WideRatio = 2.5;  // ITF-14: wide elements to narrow, 2.25 to 3
  std::string Resolver = std::string(gs1::kDefaultResolver);  // the QR's Digital Link address
  Gs1Content2D Content = Gs1Content2D::Default;
  // The 2D symbols in the gs1 layout: their element string in a human-readable line under them,
  // "(01) 05901234123457", an element on each line.
  bool MatrixText = true;
  // The element string is one part of a label's whole, whose AIs' requisites and exclusions were
  // checked on the whole (a GS1 logistic label's symbols): not checked again on the part.
  bool PartOfLabel = false;
};

}  // namespace codicebarre
