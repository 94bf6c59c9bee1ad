#include "util/saturate.h"

#include <cmath>

namespace codicebarre {

std::int32_t RoundToInt32(long double value) noexcept {
  if (std::isnan(value)) return 0;
  // Under the default rounding mode rint rounds halfway cases to the even integer. Same result
  // as nearbyint, without its save and restore of the floating-point environment, which made it
  // a sixth of a batch's CPU time; the inexact flag rint may raise is read nowhere.
  const long double r = std::rintl(value);
  if (r >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (r <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

}  // namespace codicebarre
