#include "util/saturate.h"

#include <cmath>

namespace codicebarre {

std::int32_t RoundToInt32(long double value) noexcept {
  if (std::isnan(value)) return 0;
  // Under the default rounding mode nearbyint rounds halfway cases to the even integer.
  const long double r = std::nearbyintl(value);
  if (r >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

}  // namespace codicebarre
