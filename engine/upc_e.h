#pragma once
// UPC-E, the zero-suppressed UPC-A: the standard's four suppression rules both ways. Its module
// pattern and geometry are in upc_e.cpp with the rest of the symbol.
#include <optional>
#include <string>
#include <string_view>

namespace codicebarre {

// The twelve-digit UPC-A number an eight-digit UPC-E number (number system, six digits, check
// digit) stands for, check digit as typed. Requires eight ASCII digits.
std::u16string ExpandUpcE(std::u16string_view upcE);

// The eight-digit UPC-E number of a twelve-digit UPC-A number (ASCII digits), check digit as
// typed, or nothing with the reason (Italian) in *why: a number system other than 0 or 1, or a
// manufacturer and product number no rule suppresses.
std::optional<std::u16string> SuppressUpcA(std::u16string_view upcA, std::string* why);

}  // namespace codicebarre
