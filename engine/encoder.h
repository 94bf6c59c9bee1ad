#pragma once
// EAN-13 / EAN-8 module patterns from the code tables of the EAN/UPC standard, and where the
// guards and the digits of these symbols stand. A UPC-A number is drawn as EAN-13 with a leading
// 0. No check digit is computed or verified here: every character that is not 1-9 encodes as 0.
#include <array>
#include <string_view>

#include "engine/context.h"
#include "engine/symbology.h"

namespace codicebarre {

using CodeTable = std::array<std::string_view, 10>;

extern const CodeTable NumberSetA;  // left half, odd parity (L codes)
extern const CodeTable NumberSetB;  // left half, even parity (G codes)
extern const CodeTable NumberSetC;  // right half (R codes)
// For each leading digit of an EAN-13 number, the set (A or B) of the six left-hand digits.
extern const std::array<std::string_view, 10> LeadingDigitParity;

extern const SymbolGeometry kEan13Geometry;  // UPC-A too
extern const SymbolGeometry kEan8Geometry;

int DigitValue(char16_t c);

void StartPattern(TRenderContext& context);
// Requires Kind set and Pattern holding "101"; leaves Code prefixed (UPC-A) and padded with
// spaces, and Pattern complete.
void EncodePattern(TRenderContext& context);

}  // namespace codicebarre
