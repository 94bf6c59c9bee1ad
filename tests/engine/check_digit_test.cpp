#include "engine/check_digit.h"

#include <gtest/gtest.h>

#include <string>

namespace codicebarre {
namespace {

using Status = CheckDigitVerdict::Status;

TEST(CheckDigit, VerdictsForEachKindAndFault) {
  struct Case {
    std::u16string code;
    Status status;
    EanKind kind;
    int expected;
  };
  const Case cases[] = {
      {u"4006381333931", Status::Valid, EanKind::Ean13, 1},
      {u"5901234123457", Status::Valid, EanKind::Ean13, 7},
      {u"036000291452", Status::Valid, EanKind::UpcA, 2},
      {u"96385074", Status::Valid, EanKind::Ean8, 4},
      {u"21000249", Status::Valid, EanKind::Ean8, 9},
      {u"4006381333932", Status::WrongDigit, EanKind::Ean13, 1},
      {u"036000291450", Status::WrongDigit, EanKind::UpcA, 2},
      {u"96385079", Status::WrongDigit, EanKind::Ean8, 4},
  };
  for (const Case& c : cases) {
    const CheckDigitVerdict v = CheckCode(c.code);
    EXPECT_EQ(v.status, c.status);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_EQ(v.expected, c.expected);
    EXPECT_EQ(v.typed, c.code.back() - u'0');
  }
}

TEST(CheckDigit, OtherLengthsAndCharactersAreNoEanNumber) {
  for (const std::u16string code :
       {u"", u"123", u"40063813339", u"12345678901234", u"40063813339A1", u" 21000249"}) {
    EXPECT_EQ(CheckCode(code).status, Status::NotEan);
  }
  EXPECT_FALSE(CheckCode(u"40063813339A1").allDigits);
  EXPECT_TRUE(CheckCode(u"123").allDigits);
}

TEST(CheckDigit, LengthCountsCharactersNotUtf16Units) {
  std::u16string emoji;
  for (int i = 0; i < 8; ++i) emoji += u"\U0001F600";
  ASSERT_EQ(emoji.size(), 16u);
  EXPECT_EQ(CheckCode(emoji).length, 8u);
  EXPECT_EQ(CheckCode(emoji).status, Status::NotEan);  // 8 characters, but not digits
  EXPECT_EQ(CountCodePoints(u"\xD800x"), 2u);          // a lone surrogate is one character
}

}  // namespace
}  // namespace codicebarre
