#pragma once
// Check-digit verification. The drawing never checks anything (the user types the whole number);
// this is an extra service of the batch tool for lists that may hold mistyped numbers.
#include <optional>
#include <string>
#include <string_view>

namespace codicebarre::cli {

// The GS1 check digit for the digits before it (weights 3 and 1 from the right). Every
// character must be an ASCII digit.
int CheckDigitFor(std::u16string_view digits);

// Empty when the code is an EAN-13 (13 digits), UPC-A (12) or EAN-8 (8) whose last digit is the
// right check digit; otherwise the reason, in Italian, with the check digit it should have when
// only that digit is wrong.
std::string VerifyCode(std::u16string_view code);

}  // namespace codicebarre::cli
