#include "engine/render.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/encoder.h"
#include "engine/painter.h"
#include "engine/raster.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

std::u16string Ascii(const std::string& s) {
  return {s.begin(), s.end()};
}

std::string WholeNumber(long double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0Lf", v);
  return buf;
}

}  // namespace

gfx::Font DigitBaseFont() {
  gfx::Font font;
  font.Name = "Arial";
  font.Size = 8;
  font.Colour = gfx::kBlack;
  return font;
}

bool SettingsDrawable(const RenderSettings& s) {
  return s.BarHeight > 30 && s.ModuleWidth > 0.0;  // false for a NaN width too
}

ImageSize ImageSizeFor(const RenderSettings& s, std::size_t codeLength) {
  // Extended precision and no integer arithmetic that could overflow for any setting.
  const long double modules = codeLength <= 8 ? 67.0L : 102.0L;
  const long double margins = 2.0L * static_cast<long double>(s.QuietMargin);
  const long double w =
      std::nearbyintl((modules * static_cast<long double>(s.ModuleWidth) + margins) * s.ScaleX);
  const long double h = std::nearbyintl(static_cast<long double>(s.BarHeight) * s.ScaleY + 12.0L);
  return CheckImageSize(w, h);
}

ImageSize CheckImageSize(long double w, long double h) {
  if (!std::isfinite(w) || !std::isfinite(h)) throw ImageSizeError("Dimensioni non valide");
  // Worded only for a refusal: every picture of a batch passes through here.
  const auto dims = [&] { return WholeNumber(w) + " x " + WholeNumber(h) + " pixel"; };
  if (w > kMaxImageSide || h > kMaxImageSide)
    throw ImageSizeError("Immagine troppo grande: " + dims() + " (massimo " +
                         std::to_string(kMaxImageSide) + " per lato)");
  if (w * h > static_cast<long double>(kMaxImagePixels))
    throw ImageSizeError("Immagine troppo grande: " + dims() + " (massimo " +
                         std::to_string(kMaxImagePixels) + " pixel in tutto)");
  if (w < 1 || h < 1) throw ImageSizeError("Immagine vuota: " + dims());
  return {static_cast<std::int32_t>(w), static_cast<std::int32_t>(h)};
}

std::u16string SizeCaption(ImageSize size) {
  return u"Dimensioni: " + Ascii(std::to_string(size.Width)) + u"x" +
         Ascii(std::to_string(size.Height));
}

std::optional<RenderedPicture> RedrawBarcode(RenderSettings& settings) {
  std::optional<Drawing> drawing = DrawBarcode(settings);
  if (!drawing) return std::nullopt;
  RenderedPicture out;
  out.Picture = RasterizeDrawing(*drawing);
  out.Caption = SizeCaption({out.Picture.Width(), out.Picture.Height()});
  return out;
}

std::optional<Drawing> DrawBarcode(RenderSettings& settings) {
  if (settings.BarHeight <= 30) return std::nullopt;
  if (!(settings.ModuleWidth > 0.0)) return std::nullopt;
  const ImageSize size = ImageSizeFor(settings, settings.CurrentCode.size());
  Drawing drawing = NewImage(size.Width, size.Height);
  RenderCode(settings, drawing, settings.CurrentCode);
  return drawing;
}

Drawing NewImage(std::int32_t width, std::int32_t height) {
  Drawing drawing;
  drawing.Unit = DrawingUnit::Pixel;
  drawing.Width = width;
  drawing.Height = height;
  return drawing;
}

TRenderContext EncodeCode(std::u16string code) {
  TRenderContext context;
  context.Code = std::move(code);
  context.IsEan13 = context.Code.size() > 8;
  StartPattern(context);
  EncodePattern(context);
  return context;
}

void RenderCode(RenderSettings& settings, Drawing& drawing, std::u16string code) {
  TRenderContext context = EncodeCode(std::move(code));
  PrepareLayout(context, settings);
  PaintPattern(PaintJob{context, settings, drawing});
}

void PrepareLayout(TRenderContext& context, RenderSettings& settings) {
  gfx::Font& font = context.DigitFont;
  font = DigitBaseFont();
  const std::int32_t target = RoundToInt32(5.0L * static_cast<long double>(settings.ModuleWidth));
  int size = 37;
  int width8 = 0;
  do {
    --size;
    font.Size = size;
    width8 = gfx::TextWidth(font, u"8");
  } while (!(width8 <= target || size <= 6));

  context.TextBand = gfx::TextHeight(font) + 2;
  context.GuardDrop = context.TextBand / 2;
  settings.OriginX = context.IsEan13
                         ? ClampToInt32(static_cast<long long>(width8) + settings.QuietMargin)
                         : settings.QuietMargin;
  context.TextTop = ClampToInt32(static_cast<long long>(settings.BarHeight) - context.TextBand);
  context.BarBottom = settings.BarHeight;
}

std::int32_t MapX(const RenderSettings& s, double x) {
  return RoundToInt32((static_cast<long double>(s.OriginX) + x) * s.ScaleX);
}

std::int32_t MapY(const RenderSettings& s, double y) {
  return RoundToInt32((static_cast<long double>(s.OriginY) + y) * s.ScaleY);
}

}  // namespace codicebarre
