#include "engine/check_digit.h"

#include <algorithm>

namespace codicebarre {

const char* EanKindName(EanKind kind) {
  switch (kind) {
    case EanKind::Ean13:
      return "EAN-13";
    case EanKind::UpcA:
      return "UPC-A";
    case EanKind::Ean8:
      return "EAN-8";
  }
  return "";
}

int CheckDigitFor(std::u16string_view digits) {
  int sum = 0;
  int weight = 3;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    sum += weight * (*it - u'0');
    weight = 4 - weight;
  }
  return (10 - sum % 10) % 10;
}

std::size_t CountCodePoints(std::u16string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF)
      ++i;
    ++count;
  }
  return count;
}

CheckDigitVerdict CheckCode(std::u16string_view code) {
  CheckDigitVerdict verdict;
  verdict.length = CountCodePoints(code);
  verdict.allDigits =
      std::all_of(code.begin(), code.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
  if (!verdict.allDigits) return verdict;
  switch (code.size()) {
    case 13:
      verdict.kind = EanKind::Ean13;
      break;
    case 12:
      verdict.kind = EanKind::UpcA;
      break;
    case 8:
      verdict.kind = EanKind::Ean8;
      break;
    default:
      return verdict;
  }
  verdict.expected = CheckDigitFor(code.substr(0, code.size() - 1));
  verdict.typed = code.back() - u'0';
  verdict.status = verdict.expected == verdict.typed ? CheckDigitVerdict::Status::Valid
                                                     : CheckDigitVerdict::Status::WrongDigit;
  return verdict;
}

}  // namespace codicebarre
