#include "engine/context.h"

#include "util/saturate.h"

namespace codicebarre {

std::int32_t MapX(const TRenderContext& c, double x) {
  return RoundToInt32((static_cast<long double>(c.OriginX) + x) * c.ScaleX);
}

std::int32_t MapY(const TRenderContext& c, double y) {
  return RoundToInt32((static_cast<long double>(c.OriginY) + y) * c.ScaleY);
}

}  // namespace codicebarre
