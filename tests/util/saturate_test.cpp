#include "util/saturate.h"

#include <gtest/gtest.h>

#include <limits>

namespace codicebarre {
namespace {

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

TEST(Saturate, ClampKeepsTheRangeAndPinsWhatLiesBeyond) {
  const struct {
    long long in;
    std::int32_t out;
  } cases[] = {
      {0, 0},
      {-7, -7},
      {kMax, kMax},
      {kMin, kMin},
      {static_cast<long long>(kMax) + 1, kMax},
      {static_cast<long long>(kMin) - 1, kMin},
      {std::numeric_limits<long long>::max(), kMax},
      {std::numeric_limits<long long>::min(), kMin},
  };
  for (const auto& c : cases) EXPECT_EQ(ClampToInt32(c.in), c.out) << c.in;
  static_assert(ClampToInt32(1LL << 40) == kMax);
}

TEST(Saturate, RoundHalvesToEvenAndSaturates) {
  EXPECT_EQ(RoundToInt32(18.5L), 18);
  EXPECT_EQ(RoundToInt32(19.5L), 20);
  EXPECT_EQ(RoundToInt32(-2.5L), -2);
  EXPECT_EQ(RoundToInt32(1e30L), kMax);
  EXPECT_EQ(RoundToInt32(-1e30L), kMin);
  // At the ends the rounding comes before the limit.
  EXPECT_EQ(RoundToInt32(2147483646.5L), kMax - 1);
  EXPECT_EQ(RoundToInt32(2147483646.6L), kMax);
  EXPECT_EQ(RoundToInt32(-2147483647.4L), kMin + 1);
  EXPECT_EQ(RoundToInt32(-2147483647.5L), kMin);
  EXPECT_EQ(RoundToInt32(-2147483648.4L), kMin);
  EXPECT_EQ(RoundToInt32(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(RoundToInt32(std::numeric_limits<long double>::infinity()), kMax);
}

}  // namespace
}  // namespace codicebarre
