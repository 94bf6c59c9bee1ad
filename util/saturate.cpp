#include "util/saturate.h"

#include <cmath>

namespace codicebarre {

std::int32_t RoundToInt32(long double value) noexcept {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0L) return std::numeric_limits<std::int32_t>::max();
  if (value <= -2147483648.0L) return std::numeric_limits<std::int32_t>::min();
  // lrint rounds in the current mode, which is the default one: halfway cases to the even
  // integer, as nearbyint would, without saving and restoring the floating-point environment. A
  // cast would truncate instead, which on x87 means switching the control word twice per call,
  // and that switch was a fifth of a batch's CPU time.
  return static_cast<std::int32_t>(std::lrintl(value));
}

}  // namespace codicebarre
