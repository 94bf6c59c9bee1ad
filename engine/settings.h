#pragma once
// What a symbol is drawn with: one value for the window and the command line alike, and the
// program's default sizes, declared here and nowhere else.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/drawing.h"
#include "engine/gs1_options.h"
#include "engine/symbology.h"

namespace codicebarre {

struct Symbol;  // engine/symbology/resolve.h

enum class SymbolLayout {
  Screen,  // the preview's geometry in whole pixels: 16-pixel margins, digits fitted to the module
  Gs1,     // the GS1 geometry in modules: 11X/7X (EAN-13) or 7X/7X (EAN-8) light margins, OCR-B
};

// The preview's first sizes, and the command line's when none is asked for: pixels.
inline constexpr std::int32_t kDefaultBarHeight = 240;
inline constexpr std::int32_t kDefaultModuleWidth = 6;
// The screen layout draws only bars taller than this: the digit band takes the rest.
inline constexpr std::int32_t kMaxUndrawnBarHeight = 30;
// Pixels per inch of the screen, and of a file for which no resolution is asked: kScreenDpi
// (engine/drawing.h). A printer's when it is not asked: the command line's pages and read-back
// 300 dpi, the print window's, for a printer that does not tell its own, 600.
inline constexpr double kDefaultPrinterDpi = 300;
inline constexpr double kUnknownPrinterDpi = 600;
// GS1 nominal module width, in millimetres (magnification 100 %).
inline constexpr double kNominalModuleMm = 0.330;
// GS1's range of the module for these symbols: 80 % to 200 % of the nominal.
inline constexpr double kMinModuleMm = 0.264;
inline constexpr double kMaxModuleMm = 0.660;

// Whether a module of xMm millimetres lies inside GS1's range (another symbol's range given).
bool InGs1ModuleRange(double xMm, double leastMm = kMinModuleMm, double mostMm = kMaxModuleMm);

// Whole dots at dpi for a module asked in millimetres: among the counts whose module lies inside
// GS1's range, the one closest to the request; only when the request is outside the range, or no
// whole count lies inside it, the nearest count. Nothing when that would be less than one dot.
// The GS1 carton and 2D symbols give their own range (ModuleRangeOf, engine/gs1_symbols.h).
std::optional<std::int32_t> ModuleDotsFor(double xMm, double dpi, double leastMm = kMinModuleMm,
                                          double mostMm = kMaxModuleMm);

struct SymbolSettings {
  // What the user chose: a UPC-A chosen as such is drawn as UPC-A in either layout; under
  // "Automatico" only the gs1 layout does so, for a valid UPC-A number.
  SymbologyChoice Chosen;
  SymbolLayout Layout = SymbolLayout::Screen;
  // Dots of the device: the screen layout's module may be any positive width; the gs1 layout
  // draws whole dots and takes the whole part.
  double ModuleWidth = kDefaultModuleWidth;
  // Dots. Screen: from the top of the bars to the bottom of the digits (kDefaultBarHeight when not
  // given); gs1: the ordinary bars (the nominal height when not given).
  std::optional<std::int32_t> BarHeight;
  double Dpi = kScreenDpi;  // written into the files; the dots' size
  double ReductionMm = 0;   // every bar this much narrower
  bool Marks = false;       // gs1: light-margin indicators "<" and ">"
  // gs1, for a file drawn exactly (a vector file without a device resolution): the module and the
  // ordinary bars' height in millimetres in place of whole dots; ModuleWidth still gives the size
  // a raster of it would have. Used only for a drawing meant for a vector file.
  std::optional<double> ModuleMm;
  std::optional<double> HeightMm;
  Gs1Options Gs1;  // ITF-14's bearer bars, the QR's resolver
};

// Whether a UPC-A number is drawn in UPC-A's own layout rather than as EAN-13: when UPC-A was
// chosen, or in the gs1 layout under "Automatico" for twelve digits that are a valid UPC-A.
bool DrawsUpcA(const SymbolSettings& settings, const Symbol& symbol);

}  // namespace codicebarre
