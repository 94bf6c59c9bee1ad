#pragma once
// A drawing's units on a device: their size in millimetres and their rounding to whole dots, one
// rule for the engine's page raster, the vector outputs and the print window's painter; and the
// frame of a drawing in modules, one for every symbol.
#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/drawing.h"
#include "engine/settings.h"
#include "util/result.h"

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

// A filled rectangle's dot edges, [Left, Right) x [Top, Bottom).
struct DotRect {
  long long Left, Top, Right, Bottom;
};

// The rectangle on dots, dots(units) giving a position's dot edge. A bar narrowed by reduction dots
// loses half on each edge, so it keeps its centre; one dot always stays. Nothing when it covers no
// dot.
template <class DotEdge>
std::optional<DotRect> OnDots(const FilledRect& rect, long long reduction, DotEdge dots) {
  DotRect r{dots(rect.Area.Left), dots(rect.Area.Top), dots(rect.Area.Right),
            dots(rect.Area.Bottom)};
  if (rect.Bar && reduction > 0 && r.Right - r.Left > 1) {
    const long long cut = std::min(reduction, r.Right - r.Left - 1);
    r.Left += cut / 2;
    r.Right -= cut - cut / 2;
  }
  if (r.Right <= r.Left || r.Bottom <= r.Top) return std::nullopt;
  return r;
}

// An empty drawing of width x height modules, each dots whole dots (at least 1) and moduleMm
// millimetres, at the settings' resolution and bar reduction; an error of kind Size when its
// raster would be larger than the program draws.
Result<Drawing> ModuleDrawing(const SymbolSettings& s, double dots, double moduleMm, double width,
                              double height);

}  // namespace codicebarre
