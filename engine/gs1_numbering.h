#pragma once
// New GTIN-13 numbers from a GS1 Company Prefix: the lowest item references not yet used.
#include <cstddef>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace codicebarre::gs1 {

// The count lowest GTIN-13 of the company prefix (7 to 12 digits) whose item reference is not
// among used, each with its check digit. A used entry is an item reference (as many digits as
// the prefix leaves, 13 less the prefix and the check digit), or a GTIN-13 of the prefix (with
// its check digit, which is verified) or its first 12 digits. Refused, with the reason: a
// prefix that is not 7 to 12 digits or is no company's (20-29 restricted circulation, 977-979
// ISSN and books, 98-99 coupons), a count below 1, an unreadable used entry, or fewer than count
// numbers left ("ne restano 3").
Error NewGtin13s(std::string_view prefix, std::size_t count, const std::vector<std::string>& used,
                 std::vector<std::string>* out);

// The used numbers of a list of them (--used, or a file the window is given): the first field of
// each line, up to ";", "," or a tab, as a spreadsheet saves a column. False when reading fails.
bool ReadUsedNumbers(std::istream& in, std::vector<std::string>* used);

}  // namespace codicebarre::gs1
