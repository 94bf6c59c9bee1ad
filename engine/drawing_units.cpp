#include "engine/drawing_units.h"

#include "engine/picture_size.h"
#include "util/saturate.h"

namespace codicebarre {

Result<Drawing> ModuleDrawing(const SymbolSettings& s, double dots, double moduleMm, double width,
                              double height) {
  if (const Result<ImageSize> size =
          CheckImageSize(std::nearbyintl(static_cast<long double>(width) * dots),
                         std::nearbyintl(static_cast<long double>(height) * dots), s.Dpi);
      !size)
    return size.error();
  Drawing d;
  d.Unit = DrawingUnit::Module;
  d.Width = width;
  d.Height = height;
  d.Dpi = s.Dpi;
  d.DotsPerUnit = ClampToInt32(static_cast<long long>(dots));
  d.ModuleMm = moduleMm;
  d.BarReduction = s.ReductionMm / moduleMm;
  return d;
}

}  // namespace codicebarre
