// Module patterns against the EAN/UPC code tables, written out in full.
#include <gtest/gtest.h>

#include <string>

#include "engine/encoder.h"
#include "engine/screen.h"
#include "engine/symbology.h"

namespace codicebarre {
namespace {

std::string Squeeze(std::string s) {
  std::erase(s, ' ');
  return s;
}

TRenderContext Encode(const std::u16string& code) {
  return EncodeCode(SymbologyOf(code), code);
}

struct PatternCase {
  std::u16string code;
  std::string expected;  // segments separated by blanks for reading
  const char* why;
};

// A0..A9, B0..B9, C0..C9 of the standard's number sets A, B and C.
const char* const A[] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                         "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const B[] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                         "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const C[] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                         "1001110", "1010000", "1000100", "1001000", "1110100"};

std::string Ean8(std::initializer_list<const char*> left,
                 std::initializer_list<const char*> right) {
  std::string s = "101";
  for (const char* l : left) s += l;
  s += "01010";
  for (const char* r : right) s += r;
  return s + "101" + "0000000000000";
}

std::string Ean13(std::initializer_list<const char*> left,
                  std::initializer_list<const char*> right) {
  std::string s = "101";
  for (const char* l : left) s += l;
  s += "01010";
  for (const char* r : right) s += r;
  return s + "101";
}

TEST(EncodePattern, MatchesTheStandardsTables) {
  const PatternCase cases[] = {
      {u"21000249",
       "101 0010011 0011001 0001101 0001101 01010 1110010 1101100 1011100 1110100 101 "
       "0000000000000",
       "the main window's default, EAN-8"},
      {u"1234567890128",
       "101 0010011 0111101 0011101 0110001 0000101 0010001 01010 1001000 1110100 1110010 "
       "1100110 1101100 1001000 101",
       "EAN-13, leading 1 gives AABABB"},
      {u"012345678905",
       Ean13({A[0], A[1], A[2], A[3], A[4], A[5]}, {C[6], C[7], C[8], C[9], C[0], C[5]}),
       "UPC-A: a 0 in front, parity AAAAAA"},
      {u"123", Ean8({A[1], A[2], A[3], A[0]}, {C[0], C[0], C[0], C[0]}), "short: padded with 0"},
      {u"12AB5678", Ean8({A[1], A[2], A[0], A[0]}, {C[5], C[6], C[7], C[8]}), "letters are 0"},
      {u"", Ean8({A[0], A[0], A[0], A[0]}, {C[0], C[0], C[0], C[0]}), "empty text"},
      {u"123456789",
       Ean13({A[2], A[3], B[4], A[5], B[6], B[7]}, {C[8], C[9], C[0], C[0], C[0], C[0]}),
       "nine characters: EAN-13, padded"},
      {u" 21000249",
       Ean13({A[2], A[1], A[0], A[0], A[0], A[2]}, {C[4], C[9], C[0], C[0], C[0], C[0]}),
       "a leading blank is the leading digit 0"},
      {u"ABCDEFGHIJKL",
       Ean13({A[0], A[0], A[0], A[0], A[0], A[0]}, {C[0], C[0], C[0], C[0], C[0], C[0]}),
       "twelve letters get the 0 in front like any UPC-A"},
      {u"12345678901234",
       Ean13({A[2], A[3], B[4], A[5], B[6], B[7]}, {C[8], C[9], C[0], C[1], C[2], C[3]}),
       "fourteen characters: the fourteenth changes nothing"},
      {u"5901234123457",
       Ean13({A[9], B[0], B[1], A[2], A[3], B[4]}, {C[1], C[2], C[3], C[4], C[5], C[7]}),
       "leading 5 gives ABBAAB"},
  };
  for (const PatternCase& c : cases) {
    const TRenderContext r = Encode(c.code);
    EXPECT_EQ(std::string(r.Pattern.View()), Squeeze(c.expected)) << c.why;
    EXPECT_EQ(r.Pattern.Length(), r.Kind != Symbology::Ean8 ? 95u : 80u) << c.why;
  }
}

TEST(EncodePattern, UpcAEqualsTheThirteenDigitNumberWithLeadingZero) {
  const TRenderContext upc = Encode(u"012345678905");
  const TRenderContext ean = Encode(u"0012345678905");
  EXPECT_EQ(upc.Pattern, ean.Pattern);
  EXPECT_EQ(upc.Code, u"0012345678905" + std::u16string(78, u' '));
}

TEST(EncodePattern, PadsTheCodeWithSeventyEightBlanks) {
  EXPECT_EQ(Encode(u"123").Code, u"123" + std::u16string(78, u' '));
  EXPECT_EQ(Encode(u"").Code, std::u16string(78, u' '));
}

TEST(EncodePattern, LeadingDigitParityFollowsTheStandard) {
  // Entry d: the number sets of the six left-hand digits for leading digit d.
  const char* expected[] = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                            "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
  for (int d = 0; d < 10; ++d) EXPECT_EQ(LeadingDigitParity[d], expected[d]) << d;
}

TEST(DigitValue, OnlyOneToNineHaveAValue) {
  for (char16_t c = u'1'; c <= u'9'; ++c) EXPECT_EQ(DigitValue(c), c - u'0');
  for (char16_t c : {u'0', u' ', u'a', u'\0', u'\xFF11' /* fullwidth 1 */, u'\xD800'})
    EXPECT_EQ(DigitValue(c), 0);
}

TEST(ShortString, KeepsOnlyWhatFits) {
  ShortString<5> s("1234567");
  EXPECT_EQ(s.View(), "12345");
  s.Assign("12");
  s.Append("3456");
  EXPECT_EQ(s.View(), "12345");
}

TEST(SymbologyOf, TheKindFollowsTheTypedLengthAsItAlwaysHas) {
  const struct {
    std::u16string text;
    Symbology kind;
  } cases[] = {
      {u"", Symbology::Ean8},
      {u"123", Symbology::Ean8},
      {u"21000249", Symbology::Ean8},
      {u"123456789", Symbology::Ean13},  // nine characters already take EAN-13
      {u"40063813339", Symbology::Ean13},
      {u"036000291452", Symbology::UpcA},
      {u"ABCDEFGHIJKL", Symbology::UpcA},  // twelve of anything
      {u"4006381333931", Symbology::Ean13},
      {u"12345678901234", Symbology::Ean13},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SymbologyOf(c.text), c.kind) << std::string(c.text.begin(), c.text.end());
  EXPECT_STREQ(SymbologyName(Symbology::UpcA), "UPC-A");
}

}  // namespace
}  // namespace codicebarre
