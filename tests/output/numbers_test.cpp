// The vector files' numbers: the short ways (small whole numbers, values scaled to a whole
// number of millionths) must give exactly the text of to_chars' six fixed decimals with the
// trailing zeros dropped and no "-0".
#include "output/numbers.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

namespace codicebarre {
namespace {

std::string Reference(double value) {
  char buf[400];
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
  std::string text(buf, r.ptr);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text == "-0") text = "0";
  return text;
}

std::string Written(double value) {
  char buf[kNumberChars];
  return std::string(buf, FormatNumber(buf, value));
}

TEST(Numbers, WholeNumbersAndTheirNeighboursAsToChars) {
  for (int n = -200; n <= 20000; ++n) {
    const double v = n;
    ASSERT_EQ(Written(v), Reference(v)) << n;
    for (const double near : {std::nextafter(v, -1e9), std::nextafter(v, 1e9), v + 0.5, v - 1e-7,
                              v + 4.9999995e-7, v + 0.25})
      ASSERT_EQ(Written(near), Reference(near)) << n;
  }
  EXPECT_EQ(Written(-0.0), "0");
  EXPECT_EQ(Written(1e15), Reference(1e15));
}

TEST(Numbers, RandomCoordinatesAsToChars) {
  std::mt19937_64 random(39);
  std::uniform_real_distribution<double> coordinate(-20000, 20000);
  for (int i = 0; i < 200000; ++i) {
    const double v = coordinate(random);
    ASSERT_EQ(Written(v), Reference(v)) << i;
  }
}

}  // namespace
}  // namespace codicebarre
