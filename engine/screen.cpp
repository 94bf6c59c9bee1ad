#include "engine/screen.h"

#include <cmath>

#include "engine/painter.h"
#include "engine/symbology.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

// The record of a render at these settings, before the code is encoded into it.
TRenderContext ScreenContext(const SymbolSettings& s) {
  TRenderContext c;
  c.Kind = s.Kind;
  c.BarHeight = s.BarHeight.value_or(kDefaultBarHeight);
  c.ModuleWidth = s.ModuleWidth;
  return c;
}

ImageSize SizeOf(const TRenderContext& c, double dpi) {
  // Extended precision and no integer arithmetic that could overflow for any setting.
  const long double modules = GeometryOf(c.Kind).ScreenModules;
  const long double margins = 2.0L * static_cast<long double>(c.QuietMargin);
  const long double w =
      std::nearbyintl((modules * static_cast<long double>(c.ModuleWidth) + margins) * c.ScaleX);
  const long double h = std::nearbyintl(static_cast<long double>(c.BarHeight) * c.ScaleY + 12.0L);
  return CheckImageSize(w, h, dpi);
}

}  // namespace

gfx::Font DigitBaseFont() {
  gfx::Font font;
  font.Name = "Arial";
  font.Size = 8;
  font.Colour = gfx::kBlack;
  return font;
}

bool ScreenDrawable(const SymbolSettings& s) {
  return s.BarHeight.value_or(kDefaultBarHeight) > kMaxUndrawnBarHeight &&
         s.ModuleWidth > 0.0;  // false for a NaN width too
}

ImageSize ScreenImageSize(const SymbolSettings& settings) {
  return SizeOf(ScreenContext(settings), settings.Dpi);
}

std::optional<Drawing> DrawScreen(const SymbolSettings& settings, const std::u16string& code) {
  if (!ScreenDrawable(settings)) return std::nullopt;
  const ImageSize size = ScreenImageSize(settings);
  Drawing drawing = NewImage(size.Width, size.Height);
  drawing.Dpi = settings.Dpi;
  drawing.BarReduction = settings.ReductionMm * settings.Dpi / 25.4;
  RenderCode(settings, drawing, code);
  return drawing;
}

Drawing NewImage(std::int32_t width, std::int32_t height) {
  Drawing drawing;
  drawing.Unit = DrawingUnit::Pixel;
  drawing.Width = width;
  drawing.Height = height;
  return drawing;
}

void RenderCode(const SymbolSettings& settings, Drawing& drawing, std::u16string code) {
  TRenderContext context = EncodeCode(settings.Kind, std::move(code));
  const TRenderContext geometry = ScreenContext(settings);
  context.BarHeight = geometry.BarHeight;
  context.ModuleWidth = geometry.ModuleWidth;
  PrepareLayout(context);
  PaintPattern(PaintJob{context, drawing});
}

void PrepareLayout(TRenderContext& context) {
  gfx::Font& font = context.DigitFont;
  font = DigitBaseFont();
  const std::int32_t target = RoundToInt32(5.0L * static_cast<long double>(context.ModuleWidth));
  int size = 37;
  int width8 = 0;
  do {
    --size;
    font.Size = size;
    width8 = gfx::TextWidth(font, u"8");
  } while (!(width8 <= target || size <= 6));

  context.TextBand = gfx::TextHeight(font) + 2;
  context.GuardDrop = context.TextBand / 2;
  context.OriginX = GeometryOf(context.Kind).LeadingOutside
                        ? ClampToInt32(static_cast<long long>(width8) + context.QuietMargin)
                        : context.QuietMargin;
  context.TextTop = ClampToInt32(static_cast<long long>(context.BarHeight) - context.TextBand);
  context.BarBottom = context.BarHeight;
}

}  // namespace codicebarre
