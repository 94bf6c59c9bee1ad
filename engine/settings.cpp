#include "engine/settings.h"

#include <algorithm>
#include <cmath>

#include "util/saturate.h"

namespace codicebarre {

bool InGs1ModuleRange(double xMm, double leastMm, double mostMm) {
  return xMm >= leastMm - 1e-9 && xMm <= mostMm + 1e-9;
}

std::optional<std::int32_t> ModuleDotsFor(double xMm, double dpi, double leastMm, double mostMm) {
  const double asked = xMm * dpi / 25.4;
  if (InGs1ModuleRange(xMm, leastMm, mostMm)) {
    const double first = std::ceil(leastMm * dpi / 25.4 - 1e-9);
    const double last = std::floor(mostMm * dpi / 25.4 + 1e-9);
    if (first <= last)
      // Saturating: an absurd resolution gives counts no int holds, refused later by size.
      return RoundToInt32(static_cast<long double>(std::clamp(std::nearbyint(asked), first, last)));
  }
  if (!(asked >= 1 - 1e-9)) return std::nullopt;
  return RoundToInt32(static_cast<long double>(asked));
}

}  // namespace codicebarre
