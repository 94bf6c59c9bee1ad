#include "engine/symbol.h"

#include "engine/gs1.h"
#include "engine/raster.h"
#include "engine/screen.h"

namespace codicebarre {

std::optional<Drawing> DrawSymbol(const SymbolSettings& settings, const std::u16string& code,
                                  DrawingTarget target) {
  if (!(settings.Dpi > 0)) return std::nullopt;
  switch (settings.Layout) {
    case SymbolLayout::Gs1:
      return DrawGs1(settings, code, target == DrawingTarget::Vector);
    case SymbolLayout::Screen:
      break;
  }
  return DrawScreen(settings, code);
}

std::optional<RenderedPicture> RedrawBarcode(const SymbolSettings& settings,
                                             const std::u16string& code) {
  std::optional<Drawing> drawing = DrawSymbol(settings, code);
  if (!drawing) return std::nullopt;
  RenderedPicture out;
  out.Picture = RasterizeDrawing(*drawing);
  out.Caption = SizeCaption({out.Picture.Width(), out.Picture.Height()});
  out.Drawn = std::move(*drawing);
  return out;
}

}  // namespace codicebarre
