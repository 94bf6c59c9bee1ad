#pragma once
// One entry for both layouts: the drawing list of a code at a device's resolution.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/drawing.h"

namespace codicebarre {

enum class SymbolLayout {
  Screen,  // the preview's geometry in whole pixels: 16-pixel margins, digits fitted to the module
  Gs1,     // the GS1 geometry in modules: 11X/7X (EAN-13) or 7X/7X (EAN-8) light margins, OCR-B
};

// The settings of one symbol, already resolved to whole dots of the device.
struct SymbolSettings {
  SymbolLayout Layout = SymbolLayout::Screen;
  double Dpi = 96;                         // written into the files; the dots' size
  std::int32_t ModuleDots = 6;             // width of one module, in dots
  std::optional<std::int32_t> HeightDots;  // screen: the bar height (240 when not given); gs1: the
                                           // ordinary bars (the nominal height when not given)
  double ReductionMm = 0;                  // every bar this much narrower
  bool Marks = false;                      // gs1: light-margin indicators "<" and ">"
  // gs1, for a file drawn exactly (a vector file without a device resolution): the module and
  // the ordinary bars' height in millimetres, in place of whole dots. ModuleDots still gives the
  // size a raster of the drawing would have.
  std::optional<double> ModuleMm;
  std::optional<double> HeightMm;
};

// GS1 nominal module width, in millimetres (magnification 100 %).
inline constexpr double kNominalModuleMm = 0.330;

// Encodes the code (more than 8 characters: EAN-13) and lays it out. Nothing when the settings
// draw nothing (a module below one dot; a screen bar height of 30 or less); throws ImageSizeError
// for a picture larger than the program draws.
std::optional<Drawing> DrawSymbol(const SymbolSettings& settings, const std::u16string& code);

}  // namespace codicebarre
