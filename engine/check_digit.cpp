#include "engine/check_digit.h"

#include <algorithm>
#include <string>

#include "util/unicode.h"

namespace codicebarre {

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
      verdict.kind = Symbology::Ean13;
      break;
    case 12:
      verdict.kind = Symbology::UpcA;
      break;
    case 8:
      verdict.kind = Symbology::Ean8;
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

namespace {

bool AllDigits(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

Error VerifyCheckDigit(std::u16string_view code) {
  const CheckDigitVerdict v = CheckCode(code);
  using Status = CheckDigitVerdict::Status;
  if (v.status == Status::Valid) return {};
  if (v.status == Status::NotEan)
    return Error("non è un EAN-13, UPC-A o EAN-8: servono 13, 12 o 8 cifre (sono " +
                 std::to_string(v.length) + " caratteri" +
                 (v.allDigits ? "" : ", non tutti cifre") + ")");
  std::string message = std::string(SymbologyName(v.kind)) +
                        " con cifra di controllo errata: dovrebbe essere " +
                        std::to_string(v.expected) + ", non " + std::to_string(v.typed);
  if (v.kind == Symbology::UpcA) {
    // Twelve digits are also an EAN-13 typed without its check digit: both readings are named,
    // since following only the first would give another product.
    const std::u16string ean13 =
        std::u16string(code) + static_cast<char16_t>(u'0' + CheckDigitFor(code));
    message +=
        "; oppure un EAN-13 senza cifra di controllo: " + std::string(ean13.begin(), ean13.end());
  }
  return Error(message);
}

Error CompleteCheckDigit(std::u16string* code, std::string* warning) {
  const bool digits = !code->empty() && AllDigits(*code);
  if (digits && (code->size() == 7 || code->size() == 11 || code->size() == 12)) {
    if (warning && code->size() == 12 &&
        CheckCode(*code).status == CheckDigitVerdict::Status::Valid) {
      const std::string upc(code->begin(), code->end());
      *warning = upc +
                 " è anche un UPC-A valido: con la cifra di controllo aggiunta diventa l'EAN-13 " +
                 upc + static_cast<char>('0' + CheckDigitFor(*code)) + ", un altro numero";
    }
    code->push_back(static_cast<char16_t>(u'0' + CheckDigitFor(*code)));
    return {};
  }
  if (!digits || (code->size() != 8 && code->size() != 13))
    return Error(
        "con --check add servono 12, 11 o 7 cifre, oppure 13 o 8 con la cifra di controllo "
        "(sono " +
        std::to_string(CountCodePoints(*code)) + " caratteri" +
        (digits || code->empty() ? "" : ", non tutti cifre") + ")");
  return VerifyCheckDigit(*code);
}

namespace {

bool IsBlank(char16_t c) {
  return c <= 0x20 || c == 0xA0 || c == 0x2007 || c == 0x202F || c == 0x3000 || c == 0xFEFF;
}

// The character at i as a person reads it: a surrogate pair is one.
std::string CharacterAt(std::u16string_view text, std::size_t i) {
  std::size_t n = 1;
  if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
      text[i + 1] <= 0xDFFF)
    n = 2;
  return ToUtf8(text.substr(i, n));
}

}  // namespace

CodeReading ReadCode(std::u16string_view typed) {
  CodeReading r;
  std::size_t first = 0, end = typed.size();
  while (first < end && IsBlank(typed[first])) ++first;
  while (end > first && IsBlank(typed[end - 1])) --end;
  r.Code = std::u16string(typed.substr(first, end - first));
  r.Trimmed = r.Code.size() != typed.size();
  r.Kind = SymbologyOf(r.Code);
  const std::string refused = "Non è un codice EAN: ";
  for (std::size_t i = 0; i < r.Code.size(); ++i) {
    const char16_t c = r.Code[i];
    if (c >= u'0' && c <= u'9') continue;
    if (IsBlank(c)) {
      r.Refusal = Error(refused +
                        (c < 0x20 ? "contiene un carattere di controllo" : "contiene uno spazio"));
    } else {
      r.Refusal = Error(refused + "contiene «" + CharacterAt(r.Code, i) + "»");
    }
    return r;
  }
  const std::size_t n = r.Code.size();
  if (n != 8 && n != 12 && n != 13) {
    r.Refusal = Error(refused + (n == 0   ? std::string("nessuna cifra")
                                 : n == 1 ? std::string("1 cifra")
                                          : std::to_string(n) + " cifre"));
    return r;
  }
  if (const Error wrong = VerifyCheckDigit(r.Code)) r.Warning = wrong.message();
  return r;
}

}  // namespace codicebarre
