#pragma once
// The GS1 check digit of EAN-13, UPC-A and EAN-8 numbers. Drawing never depends on it (the user
// types the whole number, check digit included); the command line verifies or adds it on request
// and the window shows a hint.
#include <cstddef>
#include <string_view>

namespace codicebarre {

enum class EanKind { Ean13, UpcA, Ean8 };

// "EAN-13", "UPC-A", "EAN-8"
const char* EanKindName(EanKind kind);

// The check digit for the digits before it (weights 3 and 1 from the right). Every character
// must be an ASCII digit.
int CheckDigitFor(std::u16string_view digits);

struct CheckDigitVerdict {
  enum class Status {
    Valid,       // 13, 12 or 8 digits whose last one is right
    WrongDigit,  // 13, 12 or 8 digits whose last one is not the check digit
    NotEan,      // any other length, or a character that is not a digit
  };
  Status status = Status::NotEan;
  EanKind kind = EanKind::Ean13;  // with Valid and WrongDigit
  int expected = 0;               // with WrongDigit: the digit the number should end in
  int typed = 0;                  // with WrongDigit: the digit it ends in
  std::size_t length = 0;  // characters as a person counts them (code points, not UTF-16 units)
  bool allDigits = false;
};

CheckDigitVerdict CheckCode(std::u16string_view code);

// Characters as a person counts them: a surrogate pair is one character.
std::size_t CountCodePoints(std::u16string_view text);

}  // namespace codicebarre
