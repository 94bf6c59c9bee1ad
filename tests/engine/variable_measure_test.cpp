#include "engine/variable_measure.h"

#include <gtest/gtest.h>

namespace codicebarre::gs1 {
namespace {

// Computed by hand with the weighting tables of the GS1 General Specifications, section 7.9.3
// (products 2-: 0 2 4 6 8 9 1 3 5 7; 3: 0 3 6 9 2 5 8 1 4 7; 5+: 0 5 1 6 2 7 3 8 4 9;
// 5-: 0 5 9 4 8 3 7 2 6 1). Where they were read: the tables and the two steps of the 5-digit
// case (the sum's complement to the next ten looked up in the 5- row) in the aidc-toolkit's
// src/check.ts (github.com/aidc-toolkit/gs1), which cites section 7.9.3; the section's own
// examples, 2875 giving 9 and 14685 giving 6, in biip's tests/test_checksums.py
// (github.com/jodal/biip). The 6 of 14685 is not the 7 a reading of "the complement is the
// digit" gives: 7 is the 5- product of 6.
TEST(VariableMeasure, PriceVerifierDigitOnCasesComputedByHand) {
  const std::pair<const char*, int> cases[] = {
      // 2875: 2- of 2 = 4, 2- of 8 = 5, 3 of 7 = 1, 5- of 5 = 3; 13 x 3 = 39: 9.
      {"2875", 9},
      // 0000: 0.  1234: 2 + 4 + 9 + 8 = 23, x 3 = 69: 9.
      {"0000", 0},
      {"1234", 9},
      // 9999: 7 + 7 + 7 + 1 = 22, x 3 = 66: 6.
      {"9999", 6},
      // 14685: 5+ of 1 = 5, 2- of 4 = 8, 5- of 6 = 7, 5+ of 8 = 4, 2- of 5 = 9; 33, to 40 is 7,
      // and 5- of 6 is 7: 6.
      {"14685", 6},
      // 01234: 0 + 2 + 9 + 6 + 8 = 25, to 30 is 5: 5- of 1 is 5: 1.
      {"01234", 1},
      // 00000: 0, and 5- of 0 is 0: 0.
      {"00000", 0},
  };
  for (const auto& [value, digit] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(PriceVerifierDigit(value), digit);
  }
  EXPECT_EQ(PriceVerifierDigit("123"), -1);
  EXPECT_EQ(PriceVerifierDigit("12a4"), -1);
}

TEST(VariableMeasure, CodesOfEachLayoutAndTheirDescription) {
  struct Case {
    const char* layout;
    const char* item;
    long value;
    const char* code;
    const char* said;
  } cases[] = {
      // 2 123456 01234 and the check digit: 2+1*3+2+3*3+4+5*3+6+0*3+1+2*3+3+4*3 = 63, so 7.
      {"italia", "123456", 1234, "2123456012347", "articolo 123456, € 12,34"},
      {"italia", "42", 5, "2000042000059", "articolo 000042, € 0,05"},
      // 2, then 5 and 12345, the verifier of 2875 (9), 2875: 251234592875, check digit 1.
      {"gs1-4", "512345", 2875, "2512345928751", "articolo 512345, € 28,75"},
      {"gs1-5", "01234", 14685, "2012346146852", "articolo 01234, € 146,85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const VmLayout* layout = VmLayoutNamed(c.layout);
    ASSERT_NE(layout, nullptr);
    std::string code;
    const Error error = VmCode(*layout, c.item, c.value, &code);
    ASSERT_FALSE(error) << error.message();
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(VmDescription(*layout, code), std::optional<std::string>(c.said));
  }
  const VmLayout& italia = *VmLayoutNamed("italia");
  const VmLayout& four = *VmLayoutNamed("gs1-4");
  std::string code = "untouched";
  EXPECT_TRUE(VmCode(italia, "1234567", 1, &code));
  EXPECT_TRUE(VmCode(italia, "12a", 1, &code));
  EXPECT_TRUE(VmCode(italia, "1", 100000, &code));
  EXPECT_TRUE(VmCode(four, "1", 10000, &code));
  EXPECT_EQ(code, "untouched");
  // Not one of the layout: another prefix, a wrong check digit, a wrong verifier.
  EXPECT_FALSE(VmDescription(italia, "5901234123457"));
  EXPECT_FALSE(VmDescription(italia, "2123456012348"));
  EXPECT_FALSE(VmDescription(four, "2512345828754"));
  EXPECT_EQ(VmLayoutNamed("nessuno"), nullptr);
}

// The layout in use for the whole run, put back after each case.
struct LayoutInUse {
  explicit LayoutInUse(const char* name) { UseVmLayout(*VmLayoutNamed(name)); }
  ~LayoutInUse() { UseVmLayout(*VmLayoutNamed("italia")); }
};

// What a user types for "Peso variabile": the item and a price in euros or a weight in
// kilograms, or the 13 digits of a code; each refusal names what is wrong.
TEST(VariableMeasure, TypedCodesOfTheLayoutInUse) {
  struct Case {
    const char* layout;
    const char* typed;
    const char* digits;  // empty: refused
    const char* said;    // the description, or part of the refusal or the warning
    bool warned = false;
  } cases[] = {
      {"italia", "123456 12,34", "2123456012347", "articolo 123456, € 12,34"},
      {"italia", " 123456  € 12.34 ", "2123456012347", "articolo 123456, € 12,34"},
      {"italia", "123456 12,34 €", "2123456012347", "articolo 123456, € 12,34"},
      {"italia", "42 7", "2000042007003", "articolo 000042, € 7,00"},
      // 750 grams: 2 123456 00750 and its check digit.
      {"italia", "123456 0,750 kg", "2123456007503", "articolo 123456, 0,750 kg"},
      {"italia", "123456 1,5kg", "2123456015003", "articolo 123456, 1,500 kg"},
      {"italia", "2123456012347", "2123456012347", "articolo 123456, € 12,34"},
      {"gs1-5", "01234 146,85", "2012346146852", "articolo 01234, € 146,85"},
      {"gs1-4", "512345 28,75", "2512345928751", "articolo 512345, € 28,75"},
      {"gs1-4", "2512345928751", "2512345928751", "articolo 512345, € 28,75"},
      // Drawn as typed, with a warning: the check digit, the price verifier digit.
      {"italia", "2123456012348", "2123456012348", "cifra di controllo errata", true},
      {"gs1-4", "2512345828754", "2512345828754",
       "cifra di verifica del prezzo errata: dovrebbe "
       "essere 9, non 8",
       true},
      // Refused.
      {"italia", "5901234123457", "", "comincia con 2"},
      {"italia", "123456 12,345", "", "al più 2 decimali"},
      {"italia", "123456 1,2345 kg", "", "al più 3 decimali"},
      {"italia", "123456 1000,00", "", "il valore sta in 5 cifre"},
      {"italia", "1234567 1,00", "", "al più 6 cifre"},
      {"italia", "123456", "", "scrivere il codice articolo e il prezzo"},
      {"italia", "12a456 1,00", "", "al più 6 cifre"},
      {"italia", "123456 dodici", "", "il prezzo è in euro"},
      {"gs1-4", "512345 100,00", "", "il valore sta in 4 cifre"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " «" + c.typed + "»");
    const LayoutInUse use(c.layout);
    const VmReading r = ReadVmCode(c.typed);
    if (!*c.digits) {
      ASSERT_TRUE(r.Refusal);
      EXPECT_NE(r.Refusal.message().find(c.said), std::string::npos) << r.Refusal.message();
      EXPECT_NE(r.Refusal.message().find(c.layout), std::string::npos) << r.Refusal.message();
      continue;
    }
    ASSERT_FALSE(r.Refusal) << r.Refusal.message();
    EXPECT_EQ(r.Digits, c.digits);
    if (c.warned) {
      EXPECT_NE(r.Warning.find(c.said), std::string::npos) << r.Warning;
    } else {
      EXPECT_EQ(r.Warning, "");
      EXPECT_EQ(r.Said, c.said);
      // Read back, the digits tell the same, a weight when typed as one.
      EXPECT_EQ(VmReadBack(c.typed, c.digits), c.said);
    }
  }
}

}  // namespace
}  // namespace codicebarre::gs1
