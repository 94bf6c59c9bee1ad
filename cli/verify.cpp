#include "cli/verify.h"

#include <algorithm>

namespace codicebarre::cli {

int CheckDigitFor(std::u16string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += weight * (*it - u'0');
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

std::string VerifyCode(std::u16string_view code) {
  const bool digits =
      std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  const char* kind = code.size() == 13   ? "EAN-13"
                     : code.size() == 12 ? "UPC-A"
                     : code.size() == 8  ? "EAN-8"
                                         : nullptr;
  if (!kind || !digits || code.empty())
    return "non è un EAN-13, UPC-A o EAN-8: servono 13, 12 o 8 cifre (sono " +
           std::to_string(code.size()) + " caratteri" + (digits ? "" : ", non tutti cifre") + ")";
  const int expected = CheckDigitFor(code.substr(0, code.size() - 1));
  const int typed = code.back() - u'0';
  if (expected == typed) return {};
  return std::string(kind) + " con cifra di controllo errata: dovrebbe essere " +
         std::to_string(expected) + ", non " + std::to_string(typed);
}

}  // namespace codicebarre::cli
