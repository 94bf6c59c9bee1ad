#pragma once
// EAN-13 / EAN-8 / UPC-A module patterns from the code tables of the EAN/UPC standard, and where
// the guards and the digits of these symbols stand; UPC-E and the add-ons have files of their
// own. No check digit is computed or verified here: every character that is not 1-9 encodes as 0.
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

extern const SymbolGeometry kEan13Geometry;
extern const SymbolGeometry kEan8Geometry;
extern const SymbolGeometry kUpcAGeometry;
extern const SymbolGeometry kUpcEGeometry;  // engine/upc_e.cpp

int DigitValue(char16_t c);

void StartPattern(TRenderContext& context);
// Requires Form and Code set (Code as the form's characters) and Pattern holding "101"; leaves
// Code padded with spaces and Pattern complete.
void EncodePattern(TRenderContext& context);

// UPC-E's 51 modules for its eight characters (number system, six digits, check digit),
// engine/upc_e.cpp.
void EncodeUpcE(std::u16string_view code, ModulePattern& pattern);
// The EAN-2 or EAN-5 add-on's modules for its characters (2 or 5), engine/addon.cpp; nothing for
// another length.
void EncodeAddOn(std::u16string_view digits, AddOnPattern& pattern);

}  // namespace codicebarre
