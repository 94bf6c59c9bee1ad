// The EAN-2 and EAN-5 add-ons from the EAN/UPC standard's tables: a start of 1011, characters of
// number sets A and B separated by 01, the sets chosen by the value (EAN-2) or by a weighted sum
// (EAN-5).
#include "engine/encoder.h"

namespace codicebarre {
namespace {

constexpr std::string_view kAddOnStart = "1011";
constexpr std::string_view kAddOnSeparator = "01";
// EAN-2: by the two-digit value modulo 4.
constexpr std::string_view kEan2Parity[4] = {"AA", "AB", "BA", "BB"};
// EAN-5: by (3 × the odd positions + 9 × the even positions) modulo 10.
constexpr std::string_view kEan5Parity[10] = {"BBAAA", "BABAA", "BAABA", "BAAAB", "ABBAA",
                                              "AABBA", "AAABB", "ABABA", "ABAAB", "AABAB"};

}  // namespace

void EncodeAddOn(std::u16string_view digits, AddOnPattern& pattern) {
  std::string_view parity;
  if (digits.size() == 2) {
    parity = kEan2Parity[(DigitValue(digits[0]) * 10 + DigitValue(digits[1])) % 4];
  } else if (digits.size() == 5) {
    int sum = 0;
    for (std::size_t i = 0; i < 5; ++i) sum += DigitValue(digits[i]) * (i % 2 == 0 ? 3 : 9);
    parity = kEan5Parity[sum % 10];
  } else {
    return;
  }
  pattern.Assign(kAddOnStart);
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) pattern.Append(kAddOnSeparator);
    const int d = DigitValue(digits[i]);
    pattern.Append(parity[i] == 'A' ? NumberSetA[d] : NumberSetB[d]);
  }
}

}  // namespace codicebarre
