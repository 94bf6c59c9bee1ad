#pragma once
// The drawing list of one symbol: what a layout puts on the page, in the layout's own units,
// before any device rounds it. A raster output maps it to whole pixels (engine/raster.h); a vector
// output can draw the same list exactly.
//
// Coordinates: x to the right and y downward from the picture's top-left corner. Everything is
// dark ink on a white page; the page itself is not in the list.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "graphics/font.h"

namespace codicebarre {

// Pixels per inch of the screen, and of a file for which no resolution is asked.
inline constexpr double kScreenDpi = 96;

// What one unit of a drawing is.
enum class DrawingUnit {
  Pixel,       // whole device pixels (the screen layout): rasters map them one to one
  Module,      // one module of the symbol, ModuleMm millimetres wide (the print layout)
  Millimetre,  // millimetres: a page of labels, whatever device it goes to
};

// A rectangle covering [Left, Right) x [Top, Bottom), in units.
struct Box {
  double Left = 0;
  double Top = 0;
  double Right = 0;
  double Bottom = 0;
  friend bool operator==(const Box&, const Box&) = default;
};

// A filled rectangle. Bar marks one dark bar of the symbol: the only shapes a bar-width
// reduction narrows.
struct FilledRect {
  Box Area;
  bool Bar = false;
  friend bool operator==(const FilledRect&, const FilledRect&) = default;
};

// A run of text. The pen starts at (X, Baseline) and moves by each glyph's advance in the face at
// that size; nothing of it is drawn outside Clip when a clip is given.
struct GlyphRun {
  gfx::Typeface Face = gfx::Typeface::Sans;
  double Size = 0;  // em size (the font's pixel size), in units
  double X = 0;
  double Baseline = 0;
  std::u16string Text;
  std::optional<Box> Clip;
  // Written as text where a format can hold it (a label's name and price, searchable in a PDF);
  // otherwise, like a symbol's digits, as the face's outlines.
  bool AsText = false;
  friend bool operator==(const GlyphRun&, const GlyphRun&) = default;
};

struct Drawing {
  DrawingUnit Unit = DrawingUnit::Pixel;
  double Width = 0;  // picture size, in units
  double Height = 0;
  // Device resolution the picture is meant for, in dots per inch; written into raster files.
  double Dpi = kScreenDpi;
  // Raster dots per unit: 1 for pixel drawings, the whole number of dots a module takes at Dpi for
  // module drawings. A vector output ignores it and uses ModuleMm.
  std::int32_t DotsPerUnit = 1;
  double ModuleMm = 0;  // millimetres per unit for module drawings; 0 for pixel drawings
  // How much narrower every bar is drawn, in units (ink spread). A raster output rounds it to whole
  // dots and always leaves a bar at least one dot wide.
  double BarReduction = 0;
  // A kind's layout of its own is drawn (UPC-A's, its first and last digits outside the bars)
  // rather than the form it usually takes (UPC-A as EAN-13): what read-back measures it as.
  bool OwnLayout = false;
  std::vector<FilledRect> Rects;  // in drawing order
  std::vector<GlyphRun> Glyphs;   // in drawing order, after the rectangles
};

}  // namespace codicebarre
