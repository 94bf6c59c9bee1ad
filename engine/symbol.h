#pragma once
// The one entry to draw a symbol, for the window and the command line alike: the settings and the
// code in, the drawing list (or its picture) out.
#include <optional>
#include <string>

#include "engine/drawing.h"
#include "engine/picture_size.h"
#include "engine/settings.h"
#include "engine/symbology/resolve.h"
#include "graphics/bitmap.h"
#include "util/result.h"

namespace codicebarre {

// What the drawing is for: a raster picture in whole dots, or a vector file, which draws the gs1
// layout in exact millimetres when the settings give them.
enum class DrawingTarget { Raster, Vector };

// The drawing list of the symbol resolved (engine/symbology/resolve.h), in settings.Layout, or why
// there is none (Italian, naming what is wrong): settings that draw nothing (screen: bars of
// kMaxUndrawnBarHeight or less, a module of 0 or less; gs1: a module below one dot), a GS1 kind's
// code refused or a GS1-128 beyond 165 mm, and (kind Size) a picture larger than the program draws.
// The GS1 kinds (ITF-14, GS1-128, GS1 QR Code, GS1 DataMatrix) draw the GS1 geometry in both
// layouts, the screen layout in its pixels.
Result<Drawing> DrawSymbol(const SymbolSettings& settings, const Symbol& symbol,
                           DrawingTarget target = DrawingTarget::Raster);
// The same for a code already checked, drawn as DrawnSymbol(settings.Chosen, code).
Result<Drawing> DrawSymbol(const SymbolSettings& settings, const std::u16string& code,
                           DrawingTarget target = DrawingTarget::Raster);

// A drawing with its picture and the caption that shows its size.
struct RenderedPicture {
  Drawing Drawn;
  gfx::Bitmap Picture;
  std::u16string Caption;  // "Dimensioni: 434x252"
};

// DrawSymbol and the drawing rasterised, as the preview shows it.
Result<RenderedPicture> RedrawBarcode(const SymbolSettings& settings, const Symbol& symbol);
Result<RenderedPicture> RedrawBarcode(const SymbolSettings& settings, const std::u16string& code);

}  // namespace codicebarre
