#include "engine/symbol.h"

#include "engine/gs1_symbols.h"
#include "engine/print_layout.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "util/unicode.h"

namespace codicebarre {

std::optional<Drawing> DrawSymbol(const SymbolSettings& settings, const std::u16string& code,
                                  DrawingTarget target) {
  if (!(settings.Dpi > 0)) return std::nullopt;
  if (IsGs1(settings.Kind)) {
    Drawing d;
    if (Gs1DrawingRefusal(settings, code, target, &d)) return std::nullopt;
    return d;
  }
  switch (settings.Layout) {
    case SymbolLayout::Gs1:
      return DrawGs1(settings, code, target == DrawingTarget::Vector);
    case SymbolLayout::Screen:
      break;
  }
  return DrawScreen(settings, code);
}

Error Gs1DrawingRefusal(const SymbolSettings& settings, const std::u16string& code,
                        DrawingTarget target, Drawing* out) {
  if (!IsGs1(settings.Kind)) return Error("non è un simbolo GS1");
  // Both layouts draw the GS1 geometry: the screen layout's module and height are pixels.
  Drawing d;
  if (Error why = DrawGs1Symbol(
          settings.Kind, settings, settings.Gs1, ToUtf8(code),
          target == DrawingTarget::Vector && settings.Layout == SymbolLayout::Gs1, &d))
    return why;
  if (out) *out = std::move(d);
  return {};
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
