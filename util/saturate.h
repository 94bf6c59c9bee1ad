#pragma once
// Conversions to 32-bit integers that saturate instead of overflowing: picture sizes and
// positions come from whatever a user types, so far-out values must land on the range's ends.
#include <cstdint>
#include <limits>

namespace codicebarre {

constexpr std::int32_t ClampToInt32(long long value) noexcept {
  if (value > std::numeric_limits<std::int32_t>::max())
    return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min())
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// Rounds to the nearest integer, halves to even, saturating at the 32-bit range (NaN gives 0).
std::int32_t RoundToInt32(long double value) noexcept;

}  // namespace codicebarre
