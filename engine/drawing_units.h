#pragma once
// A drawing's units on a device: their size in millimetres and their rounding to whole dots, one
// rule for the engine's page raster, the vector outputs and the print window's painter; and the
// frame of a drawing in modules, one for every symbol.
#include <algorithm>
#include <cmath>

#include "engine/drawing.h"
#include "engine/settings.h"

namespace codicebarre {

inline double MmPerUnit(const Drawing& d) {
  switch (d.Unit) {
    case DrawingUnit::Pixel:
      return 25.4 / d.Dpi;
    case DrawingUnit::Module:
      return d.ModuleMm;
    case DrawingUnit::Millimetre:
      break;
  }
  return 1.0;
}

// Units to dots: the nearest dot edge, halves up (never to even, which would make bars of one
// width alternate by a dot), held within +-limit dots.
struct DotMap {
  double dotsPerUnit;
  double limit;
  long long operator()(double units) const {
    const double v = std::floor(units * dotsPerUnit + 0.5);
    return static_cast<long long>(std::clamp(v, -limit, limit));
  }
};

// An empty drawing of width x height modules, each dots whole dots (at least 1) and moduleMm
// millimetres, at the settings' resolution and bar reduction. Throws ImageSizeError when its
// raster would be larger than the program draws.
Drawing ModuleDrawing(const SymbolSettings& s, double dots, double moduleMm, double width,
                      double height);

}  // namespace codicebarre
