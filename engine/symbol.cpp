#include "engine/symbol.h"

#include "engine/gs1_symbols.h"
#include "engine/print_layout.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "util/unicode.h"

namespace codicebarre {

Result<Drawing> DrawSymbol(const SymbolSettings& settings, const Symbol& symbol,
                           DrawingTarget target) {
  if (!(settings.Dpi > 0)) return Error("risoluzione non valida");
  if (IsGs1(symbol.Kind)) {
    // Both layouts draw the GS1 geometry: the screen layout's module and height are pixels.
    Drawing d;
    if (Error why = DrawGs1Symbol(
            symbol.Kind, settings, settings.Gs1, ToUtf8(symbol.Code),
            target == DrawingTarget::Vector && settings.Layout == SymbolLayout::Gs1, &d))
      return why;
    return d;
  }
  switch (settings.Layout) {
    case SymbolLayout::Gs1:
      return DrawGs1(settings, symbol, target == DrawingTarget::Vector);
    case SymbolLayout::Screen:
      break;
  }
  return DrawScreen(settings, symbol);
}

Result<Drawing> DrawSymbol(const SymbolSettings& settings, const std::u16string& code,
                           DrawingTarget target) {
  return DrawSymbol(settings, DrawnSymbol(settings.Chosen, code), target);
}

Result<RenderedPicture> RedrawBarcode(const SymbolSettings& settings, const Symbol& symbol) {
  Result<Drawing> drawing = DrawSymbol(settings, symbol);
  if (!drawing) return drawing.error();
  RenderedPicture out;
  out.Picture = RasterizeDrawing(*drawing);
  out.Caption = SizeCaption({out.Picture.Width(), out.Picture.Height()});
  out.Drawn = std::move(*drawing);
  return out;
}

Result<RenderedPicture> RedrawBarcode(const SymbolSettings& settings, const std::u16string& code) {
  return RedrawBarcode(settings, DrawnSymbol(settings.Chosen, code));
}

}  // namespace codicebarre
