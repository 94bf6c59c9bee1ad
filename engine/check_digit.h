#pragma once
// The GS1 check digit of EAN-13, UPC-A and EAN-8 numbers: computed, verified and completed, with
// the Italian words both programs say about it. Drawing never depends on it; the command line
// verifies or adds it on request and the window shows a hint.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/symbology.h"
#include "util/error.h"

namespace codicebarre {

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
  Symbology kind = Symbology::Ean13;  // with Valid and WrongDigit
  int expected = 0;                   // with WrongDigit: the digit the number should end in
  int typed = 0;                      // with WrongDigit: the digit it ends in
  std::size_t length = 0;  // characters as a person counts them (code points, not UTF-16 units)
  bool allDigits = false;
};

CheckDigitVerdict CheckCode(std::u16string_view code);

// Success for an EAN-13, UPC-A or EAN-8 number whose last digit is its check digit; otherwise
// the reason (UTF-8), with the digit it should end in when only that digit is wrong.
Error VerifyCheckDigit(std::u16string_view code);

// The number completed with its check digit: 12, 11 or 7 digits get it appended, 13 and 8 are
// verified (VerifyCheckDigit); anything else is refused with the reason in *code left as it was.
// warning, when given, says when twelve digits were a valid UPC-A number already: completed they
// are another number.
Error CompleteCheckDigit(std::u16string* code, std::string* warning = nullptr);

// The one rule for a typed code, in both programs: blanks around it are removed; anything but a
// number of the kind is refused (a symbol of it would scan as another number, or not at all); a
// wrong check digit is drawn as typed, since it cannot scan as another product, with a warning
// that names the digit expected. Under "Automatico" (no choice) the number is of 8, 12 or 13
// digits and its length decides the kind (SymbologyOf). An add-on of 2 or 5 digits may follow
// "+" on anything but EAN-8; an ISBN or ISSN may hold hyphens, an ISBN-10 end in X, an ISSN be
// followed by its variant after a blank.
struct CodeReading {
  std::u16string Code;  // what is drawn: the typed text without the blanks around it
  Symbology Kind = Symbology::Ean13;
  bool Trimmed = false;  // blanks were removed
  Error Refusal;         // set: nothing is drawn; "Non è un codice EAN: contiene «A»"
  std::string Warning;   // set for a wrong check digit (UTF-8)
  std::string Note;      // drawn as asked, but worth saying: a UPC-E of number system 1
};
CodeReading ReadCode(std::u16string_view typed, SymbologyChoice chosen = std::nullopt);

// A number of the kind completed with the check digit it lacks, add-on kept: the one character
// (a digit, or the X of an ISBN-10) that makes ReadCode take it without refusal or warning.
// Nothing when no character does, or when more than one does: the last character is then data
// the rule reads as it comes, not a check digit.
std::optional<std::u16string> CompleteCheckDigitFor(Symbology kind, std::u16string_view code);

// The check character the kind asks for in place of the one typed (the last of the main symbol,
// an ISSN's before its variant): the one that satisfies ReadCode there; nothing when none or
// several do. 'X' for an ISBN-10's.
std::optional<char16_t> RightCheckCharacter(Symbology kind, std::u16string_view code);

// The note for a code whose blanks were removed.
inline constexpr const char* kBlanksRemoved = "spazi tolti prima e dopo il codice";

// Characters as a person counts them: a surrogate pair is one character.
std::size_t CountCodePoints(std::u16string_view text);

}  // namespace codicebarre
