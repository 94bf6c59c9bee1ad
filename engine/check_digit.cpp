#include "engine/check_digit.h"

#include "engine/gs1_symbols.h"
#include "util/unicode.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/book_number.h"
#include "engine/symbology/kinds.h"
#include "engine/upc_e.h"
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
  if (code.size() == 12) {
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

namespace {

// "Non è un codice EAN: " under "Automatico", as the program has always said; the kind's name
// when it was chosen.
std::string RefusalPrefix(SymbologyChoice chosen, Symbology kind) {
  if (!chosen) return "Non è un codice EAN: ";
  return std::string("Non è un codice ") + SymbologyName(kind) + ": ";
}

std::string Digits(std::size_t n) {
  return n == 0   ? std::string("nessuna cifra")
         : n == 1 ? std::string("1 cifra")
                  : std::to_string(n) + " cifre";
}

// The first character of text that is not a digit, named, or nothing.
Error NotADigit(const std::string& prefix, std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') continue;
    if (IsBlank(c))
      return Error(prefix +
                   (c < 0x20 ? "contiene un carattere di controllo" : "contiene uno spazio"));
    return Error(prefix + "contiene «" + CharacterAt(text, i) + "»");
  }
  return {};
}

// The digits of the main symbol of a kind that takes digits only, or the reason they are not:
// 8, 12 or 13 under "Automatico", the chosen kind's lengths (its row's) when chosen.
Error CheckLength(SymbologyChoice chosen, Symbology kind, std::size_t n, const std::string& no) {
  if (!chosen) {
    if (n == 8 || n == 12 || n == 13) return {};
    return Error(no + Digits(n));
  }
  const KindRow& row = RowOf(kind);
  for (const int length : row.Lengths)
    if (n == static_cast<std::size_t>(length)) return {};
  return Error(no + row.LengthRule + " (sono " + Digits(n) + ")");
}

std::string WrongCheck(Symbology kind, int expected, int typed) {
  return std::string(SymbologyName(kind)) + " con cifra di controllo errata: dovrebbe essere " +
         std::to_string(expected) + ", non " + std::to_string(typed);
}

}  // namespace

CodeReading ReadCode(std::u16string_view typed, SymbologyChoice chosen) {
  CodeReading r;
  std::size_t first = 0, end = typed.size();
  while (first < end && IsBlank(typed[first])) ++first;
  while (end > first && IsBlank(typed[end - 1])) --end;
  r.Code = std::u16string(typed.substr(first, end - first));
  r.Trimmed = r.Code.size() != typed.size();
  const std::u16string_view code = r.Code;
  const std::size_t plus = code.find(u'+');
  std::u16string_view main = code.substr(0, plus);
  r.Kind = KindFor(chosen, main);
  const KindRow& row = RowOf(r.Kind);
  if (row.IsGs1()) {
    // An element string may hold "+" and any character of GS1's set: its own rule.
    Gs1Content content;
    r.Refusal = ReadGs1Content(r.Kind, ToUtf8(code), {}, &content);
    if (!r.Refusal) r.Warning = std::move(content.Warning);
    return r;
  }
  const std::string no = RefusalPrefix(chosen, r.Kind);

  if (plus != code.npos) {
    const std::u16string_view addOn = code.substr(plus + 1);
    if (!row.TakesAddOn) {
      r.Refusal = Error(no + SymbologyName(r.Kind) + " non porta componenti aggiuntive (dopo «+»)");
      return r;
    }
    if (Error e = NotADigit(no + "la componente aggiuntiva dopo «+» ", addOn)) {
      r.Refusal = std::move(e);
      return r;
    }
    if (addOn.size() != 2 && addOn.size() != 5) {
      r.Refusal = Error(no + "la componente aggiuntiva dopo «+» ha 2 o 5 cifre, non " +
                        std::to_string(addOn.size()));
      return r;
    }
  }

  if (row.ReadBook) {
    while (!main.empty() && IsBlank(main.back())) main.remove_suffix(1);
    BookNumber book = row.ReadBook(main);
    r.Refusal = std::move(book.Refusal);
    if (!r.Refusal) r.Warning = std::move(book.Warning);
    return r;
  }

  if ((r.Refusal = NotADigit(no, main))) return r;
  if ((r.Refusal = CheckLength(chosen, r.Kind, main.size(), no))) return r;
  if (row.ZeroSuppressed) {
    std::u16string upcE(main);
    if (main.size() == 12) {
      std::string why;
      const std::optional<std::u16string> suppressed = SuppressUpcA(main, &why);
      if (!suppressed) {
        r.Refusal = Error(no + why);
        return r;
      }
      upcE = *suppressed;
    }
    if (upcE[0] != u'0' && upcE[0] != u'1') {
      r.Refusal = Error(no + "il sistema di numerazione è 0 (o 1), non " + CharacterAt(upcE, 0));
      return r;
    }
    if (upcE[0] == u'1')
      r.Note =
          "UPC-E con sistema di numerazione 1: GS1 definisce solo lo 0, ma i lettori lo "
          "leggono";
    const int expected = CheckDigitFor(ExpandUpcE(upcE).substr(0, 11));
    if (expected != upcE[7] - u'0') r.Warning = WrongCheck(r.Kind, expected, upcE[7] - u'0');
    return r;
  }
  if (!chosen) {
    if (const Error wrong = VerifyCheckDigit(main)) r.Warning = wrong.message();
  } else {
    const int expected = CheckDigitFor(main.substr(0, main.size() - 1));
    if (expected != main.back() - u'0')
      r.Warning = WrongCheck(r.Kind, expected, main.back() - u'0');
  }
  return r;
}

std::optional<std::u16string> CompleteCheckDigitFor(Symbology kind, std::u16string_view code) {
  const std::size_t plus = code.find(u'+');
  const std::u16string main(code.substr(0, plus));
  const std::u16string addOn(plus == code.npos ? std::u16string_view() : code.substr(plus));
  // An ITF-14's 12 digits are a GTIN-13 without its check digit; 13 are a GTIN-13 to verify,
  // never the 13 digits of a GTIN-14 to extend.
  if (RowOf(kind).ThirteenDigitsWhole && main.size() == 13 &&
      std::all_of(main.begin(), main.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }))
    return std::nullopt;
  // Only a check digit is completed: exactly one character may satisfy the rule. Where several
  // do, the rule is not checking the last character (an ITF-14's 13 digits, a lot or a date in
  // an element string) and appending one would invent data.
  // An ISSN's check digit comes before the variant typed after a blank.
  const std::size_t blank = RowOf(kind).VariantAfterBlank ? main.find(u' ') : main.npos;
  const std::size_t at = blank == main.npos ? main.size() : blank;
  std::optional<std::u16string> found;
  for (char16_t c : std::u16string_view(u"0123456789X")) {
    std::u16string candidate = main.substr(0, at) + c + main.substr(at) + addOn;
    const CodeReading r = ReadCode(candidate, kind);
    if (r.Refusal || !r.Warning.empty()) continue;
    if (found) return std::nullopt;
    found = std::move(candidate);
  }
  return found;
}

std::optional<char16_t> RightCheckCharacter(Symbology kind, std::u16string_view code) {
  const std::size_t plus = code.find(u'+');
  const std::u16string_view main = code.substr(0, plus);
  const std::size_t blank = RowOf(kind).VariantAfterBlank ? main.find(u' ') : main.npos;
  const std::size_t at = blank == main.npos ? main.size() : blank;
  if (at == 0) return std::nullopt;
  const std::u16string without =
      std::u16string(main.substr(0, at - 1)) + std::u16string(code.substr(at));
  const std::optional<std::u16string> completed = CompleteCheckDigitFor(kind, without);
  if (!completed) return std::nullopt;
  return (*completed)[at - 1];
}

}  // namespace codicebarre
