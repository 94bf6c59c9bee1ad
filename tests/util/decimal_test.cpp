#include "util/decimal.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

namespace codicebarre {
namespace {

// The locales an Italian or German desktop runs under, where the machine has them, and C: the
// numbers read and written are the same under each.
std::vector<std::string> Locales() {
  std::vector<std::string> found = {"C"};
  const std::string before = std::setlocale(LC_ALL, nullptr);
  for (const char* name : {"it_IT.UTF-8", "de_DE.UTF-8"})
    if (std::setlocale(LC_ALL, name)) found.push_back(name);
  std::setlocale(LC_ALL, before.c_str());
  return found;
}

class UnderEveryLocale : public ::testing::Test {
 protected:
  void TearDown() override { std::setlocale(LC_ALL, before_.c_str()); }
  std::string before_ = std::setlocale(LC_ALL, nullptr);
};

TEST_F(UnderEveryLocale, ReadDecimalTakesOneMarkOfEitherKind) {
  const struct {
    const char* typed;
    std::optional<double> value;
    const char* why;  // the refusal, when there is one of its own
  } cases[] = {
      {"0,33", 0.33, ""},
      {"0.33", 0.33, ""},
      {"-0,5", -0.5, ""},
      {"+2", 2, ""},
      {"1290", 1290, ""},
      {"7,", 7, ""},
      {",5", 0.5, ""},
      {"1.290,00", std::nullopt,
       "\u00ab1.290,00\u00bb: scrivere il numero senza separatore delle migliaia"},
      {"1,290.00", std::nullopt,
       "\u00ab1,290.00\u00bb: scrivere il numero senza separatore delle migliaia"},
      {"1.2.3", std::nullopt,
       "\u00ab1.2.3\u00bb: scrivere il numero senza separatore delle migliaia"},
      {"1,,2", std::nullopt,
       "\u00ab1,,2\u00bb: scrivere il numero senza separatore delle migliaia"},
      {"", std::nullopt, ""},
      {",", std::nullopt, ""},
      {"-", std::nullopt, ""},
      {"1e3", std::nullopt, ""},
      {"inf", std::nullopt, ""},
      {"nan", std::nullopt, ""},
      {" 3", std::nullopt, ""},
      {"3 mm", std::nullopt, ""},
      {"0x10", std::nullopt, ""},
      {"--3", std::nullopt, ""},
  };
  for (const std::string& locale : Locales()) {
    ASSERT_TRUE(std::setlocale(LC_ALL, locale.c_str()));
    for (const auto& c : cases) {
      SCOPED_TRACE(locale + " \"" + c.typed + "\"");
      std::string why = "left over";
      const std::optional<double> read = ReadDecimal(c.typed, &why);
      EXPECT_EQ(read, c.value);
      EXPECT_EQ(why, c.why);
    }
  }
}

TEST_F(UnderEveryLocale, NumbersAreWrittenWithADecimalCommaAndNoGrouping) {
  for (const std::string& locale : Locales()) {
    ASSERT_TRUE(std::setlocale(LC_ALL, locale.c_str()));
    SCOPED_TRACE(locale);
    EXPECT_EQ(DecimalComma(0.3387, 3), "0,339");
    EXPECT_EQ(DecimalComma(1234567.5, 1), "1234567,5");
    EXPECT_EQ(DecimalComma(-2, 2), "-2,00");
    EXPECT_EQ(ShortDecimal(38.10, 2), "38,1");
    EXPECT_EQ(ShortDecimal(70, 2), "70");
    EXPECT_EQ(GeneralDecimal(300), "300");
    EXPECT_EQ(GeneralDecimal(203.2), "203,2");
    EXPECT_EQ(GeneralDecimal(1200), "1200");
    EXPECT_EQ(WholeNumber(9921), "9921");
    EXPECT_EQ(WholeNumber(1e12L), "1000000000000");
    EXPECT_EQ(WholeNumber(14031.4L), "14031");
    // Printers' millimetres take a point under every locale.
    EXPECT_EQ(HundredthsWithPoint(50), "50");
    EXPECT_EQ(HundredthsWithPoint(99.1), "99.1");
    EXPECT_EQ(HundredthsWithPoint(63.499), "63.5");
    EXPECT_EQ(HundredthsWithPoint(0.05), "0.05");
  }
}

TEST_F(UnderEveryLocale, PricesAreWrittenOneWayWithOneSign) {
  const struct {
    const char* typed;
    const char* line;
  } cases[] = {
      {"1,29", "\u20ac 1,29"},
      {"1.29", "\u20ac 1,29"},
      {"0,99", "\u20ac 0,99"},
      {"3,38", "\u20ac 3,38"},
      {"\u20ac 1,29", "\u20ac 1,29"},
      {"\u20ac1,9", "\u20ac 1,90"},
      {"12 \u20ac", "\u20ac 12,00"},
      {"EUR 4,5", "\u20ac 4,50"},
      {"4,50 eur", "\u20ac 4,50"},
      {"Eur4", "\u20ac 4,00"},
      {"007,10", "\u20ac 7,10"},
      {"0", "\u20ac 0,00"},
      {"\u00a01,29\u00a0", "\u20ac 1,29"},
      {"999999999,99", "\u20ac 999999999,99"},
      {"", ""},
      {"  ", ""},
  };
  const struct {
    const char* typed;
    const char* why;
  } refused[] = {
      {"1.290,00", "\u00ab1.290,00\u00bb: scrivere il prezzo senza separatore delle migliaia"},
      {"\u20ac 1.290,00",
       "\u00ab\u20ac 1.290,00\u00bb: scrivere il prezzo senza separatore delle migliaia"},
      {"1,290.00", "\u00ab1,290.00\u00bb: scrivere il prezzo senza separatore delle migliaia"},
      {"1.2.3", "\u00ab1.2.3\u00bb: scrivere il prezzo senza separatore delle migliaia"},
      {"1,999", "\u00ab1,999\u00bb: un prezzo ha al pi\u00f9 due decimali"},
      {"0.125 \u20ac", "\u00ab0.125 \u20ac\u00bb: un prezzo ha al pi\u00f9 due decimali"},
      {"uno e novanta", "prezzo \"uno e novanta\" non valido: scrivere per esempio 1,99"},
      {"-1", "prezzo \"-1\" non valido: scrivere per esempio 1,99"},
      {",5", "prezzo \",5\" non valido: scrivere per esempio 1,99"},
      {"1,", "prezzo \"1,\" non valido: scrivere per esempio 1,99"},
      {"1e3", "prezzo \"1e3\" non valido: scrivere per esempio 1,99"},
      {"\u20ac", "prezzo \"\u20ac\" non valido: scrivere per esempio 1,99"},
      {"\u20ac \u20ac 2", "prezzo \"\u20ac \u20ac 2\" non valido: scrivere per esempio 1,99"},
      {"$ 2", "prezzo \"$ 2\" non valido: scrivere per esempio 1,99"},
      {"1000000000", "prezzo \"1000000000\" non valido: scrivere per esempio 1,99"},
  };
  for (const std::string& locale : Locales()) {
    ASSERT_TRUE(std::setlocale(LC_ALL, locale.c_str()));
    for (const auto& c : cases) {
      SCOPED_TRACE(locale + " \"" + c.typed + "\"");
      std::string why = "left over";
      EXPECT_EQ(PriceLine(c.typed, &why), std::optional<std::string>(c.line));
      EXPECT_EQ(why, "");
    }
    for (const auto& c : refused) {
      SCOPED_TRACE(locale + " \"" + c.typed + "\"");
      std::string why;
      EXPECT_EQ(PriceLine(c.typed, &why), std::nullopt);
      EXPECT_EQ(why, c.why);
    }
  }
}

}  // namespace
}  // namespace codicebarre
