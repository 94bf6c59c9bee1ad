#pragma once
// Numbers as the Italian messages and reports write them: a decimal comma, never an exponent.
#include <string>

namespace codicebarre {

// Exactly that many decimals: DecimalComma(0.3387, 3) is "0,339".
std::string DecimalComma(double value, int decimals);

// At most that many decimals, trailing zeros and a bare comma dropped: ShortDecimal(38.10, 2) is
// "38,1", ShortDecimal(70, 2) is "70".
std::string ShortDecimal(double value, int decimals);

}  // namespace codicebarre
