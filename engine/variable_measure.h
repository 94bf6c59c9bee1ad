#pragma once
// Variable-measure EAN-13 numbers (GS1 prefixes 20-29, restricted circulation): an item code and
// a price or weight in the digits, split as a layout says. Each GS1 member organisation or
// retailer sets the meaning of its prefixes, so a layout is a default, never a rule.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "util/error.h"

namespace codicebarre::gs1 {

struct VmLayout {
  std::string_view Name;    // "italia"
  std::string_view Prefix;  // the fixed leading digits: "2", or "" for any of 20-29 typed
  int ItemDigits;           // the item code after the prefix
  bool Verifier;            // a price verifier digit before the value
  int ValueDigits;          // the price in cents or the weight in grams: 4 or 5
};

// "italia": 2, a 6-digit item code, a 5-digit price in cents, the check digit: the structure
// Indicod (GS1 Italy's former name) gave for Italy's variable-measure products ("A BBBBBB CCCCC
// D": A always 2, the product code, the price, the check digit; item codes 000000-199999 left to
// the retail chains), as read at reminformatica.it/tipi-di-barcode/ean13 (GS1 Italy's own text
// was not found). "gs1-4": a prefix 20-29, a 5-digit item, the price verifier digit, a 4-digit
// price; "gs1-5": a prefix 20-29, a 4-digit item, the verifier, a 5-digit price (the structures
// of GS1's figure 2.1.14.2-2 for restricted-circulation numbers, read in a copy at fliphtml5.com).
std::span<const VmLayout> VmLayouts();
const VmLayout* VmLayoutNamed(std::string_view name);

// The price verifier digit of a 4- or 5-digit value (GS1 General Specifications, section 7.9.3:
// weights 2-, 2-, 3, 5- for four digits, the sum times 3, its units digit; weights 5+, 2-, 5-,
// 5+, 2- for five, the digit whose 5- product brings the sum to a multiple of 10). -1 for
// anything else.
int PriceVerifierDigit(std::string_view value);

// The EAN-13 of an item code and a value in cents or grams (the digits as typed, without a
// mark): the item padded with zeros to the layout's digits (for a layout without a fixed second
// digit, the item's first digit is the prefix's: "5" then 12345 makes 25 12345), the verifier,
// the value and the check digit. Refused naming what does not fit.
Error VmCode(const VmLayout& layout, std::string_view item, long value, std::string* out);

// What a 13-digit code of the layout says: "articolo 123456, € 12,34" (the value in cents), or
// with weight "articolo 123456, 0,750 kg" (in grams); nothing when it is not one (another
// prefix, a wrong verifier digit or check digit).
std::optional<std::string> VmDescription(const VmLayout& layout, std::string_view code,
                                         bool weight = false);

// The layout of the kind "Peso variabile" for the whole run (--vm-layout, the window's choice):
// "italia" until another is chosen. Set before drawing starts; read by every drawing thread.
const VmLayout& VmLayoutInUse();
void UseVmLayout(const VmLayout& layout);

// A code typed for the kind, with the layout in use: the item code and the price in euros
// ("123456 12,34", "123456 € 12.34"), the item and a weight in kilograms ("123456 0,750 kg"),
// or the 13 digits of a whole code (its prefix 2 and verifier digit checked). Refused naming
// what is wrong; the code's EAN-13 digits in *digits, what it says in *said.
struct VmReading {
  std::string Digits;  // the 13 digits drawn
  std::string Said;    // "articolo 123456, € 12,34"
  Error Refusal;
  std::string Warning;  // a whole code typed with a wrong check or verifier digit
};
VmReading ReadVmCode(std::string_view typed);

// What a code read back says, for the code typed (a weight when typed as one): the description
// of the digits read with the layout in use, or empty.
std::string VmReadBack(std::string_view typed, std::string_view read);

}  // namespace codicebarre::gs1
