#pragma once
// Check-digit verification of the batch tool, for lists that may hold mistyped numbers.
#include <string_view>

#include "util/error.h"

namespace codicebarre::cli {

// Success when the code is an EAN-13 (13 digits), UPC-A (12) or EAN-8 (8) whose last digit is
// the right check digit; otherwise the reason, in Italian, with the check digit it should have
// when only that digit is wrong.
Error VerifyCode(std::u16string_view code);

}  // namespace codicebarre::cli
