#include "engine/screen.h"

#include <algorithm>
#include <cmath>

#include "engine/painter.h"
#include "engine/symbology.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

// The record of a render at these settings, before the code is encoded into it.
TRenderContext ScreenContext(const SymbolSettings& s, Symbology kind) {
  TRenderContext c;
  c.Kind = kind;
  c.Form = DefaultForm(kind);
  c.BarHeight = s.BarHeight.value_or(kDefaultBarHeight);
  c.ModuleWidth = s.ModuleWidth;
  return c;
}

// The gap before an add-on: GS1's least, and 9 modules where the check digit stands in it at
// the full size of the screen's digits (five modules at most, three pixels clear of the guard).
int AddOnGap(const TRenderContext& c) {
  const SymbolGeometry& g = GeometryOf(c.Form);
  return g.TrailingOutside ? 9 : static_cast<int>(g.AddOnGap);
}

// The modules an add-on adds right of the screen picture's symbol: the gap and its bars.
int AddOnModules(const TRenderContext& c) {
  const int bars = static_cast<int>(c.AddOnBars.Length());
  return bars > 0 ? AddOnGap(c) + bars : 0;
}

Result<ImageSize> SizeOf(const TRenderContext& c, std::int32_t titleBand, double dpi) {
  // Extended precision and no integer arithmetic that could overflow for any setting.
  const long double modules = GeometryOf(c.Form).ScreenModules + AddOnModules(c);
  const long double margins = 2.0L * static_cast<long double>(c.QuietMargin);
  const long double w =
      std::nearbyintl((modules * static_cast<long double>(c.ModuleWidth) + margins) * c.ScaleX);
  const long double h =
      std::nearbyintl((static_cast<long double>(c.BarHeight) + titleBand) * c.ScaleY + 12.0L);
  return CheckImageSize(w, h, dpi);
}

// The render's record with the code encoded and the digit font fitted.
TRenderContext Prepared(const SymbolSettings& settings, const SymbolParts& parts, Symbology kind) {
  TRenderContext context = EncodeParts(parts);
  const TRenderContext geometry = ScreenContext(settings, kind);
  context.Kind = kind;
  context.BarHeight = geometry.BarHeight;
  context.ModuleWidth = geometry.ModuleWidth;
  PrepareLayout(context);
  return context;
}

// The height of the line above the symbol: the digit band, when there is a line.
std::int32_t TitleBand(const TRenderContext& c, const SymbolParts& parts) {
  return parts.Title.empty() ? 0 : c.TextBand;
}

SymbolParts ScreenParts(const SymbolSettings& settings, const Symbol& symbol) {
  return PartsOf(symbol.Kind, symbol.Code, DrawsUpcA(settings, symbol));
}

// The add-on right of the symbol: its digits at the top of the bars' band, its bars from under
// them to the bottom of the guard bars.
void PaintAddOn(const TRenderContext& c, Drawing& out) {
  const AddOnPattern& bars = c.AddOnBars;
  const int n = static_cast<int>(bars.Length());
  if (n == 0) return;
  const double left = (GeometryOf(c.Form).SymbolModules + AddOnGap(c)) * c.ModuleWidth;
  const double bottom =
      static_cast<double>(static_cast<long long>(c.BarHeight) - c.TextBand + c.GuardDrop);
  const double top = std::min<double>(c.TextBand, bottom / 2);
  for (int i = 1; i <= n;) {
    if (bars.At(i) != '1') {
      ++i;
      continue;
    }
    const int first = i;
    while (i <= n && bars.At(i) == '1') ++i;
    const int x0 = MapX(c, left + (first - 1) * c.ModuleWidth);
    const int x1 = std::max(x0, MapX(c, left + (i - 1) * c.ModuleWidth) - 1);
    out.Rects.push_back(
        {Box{double(x0), double(MapY(c, top)), double(x1) + 1, double(MapY(c, bottom)) + 1},
         /*Bar=*/true});
  }
  TRenderContext above = c;
  above.TextTop = c.OriginY;
  above.BarBottom = ClampToInt32(static_cast<long long>(c.OriginY) + c.TextBand);
  const PaintJob job{above, out};
  for (std::size_t k = 0; k < c.AddOn.size(); ++k) {
    const double cell = left + (4 + 9.0 * static_cast<double>(k)) * c.ModuleWidth;
    PaintDigit(job, MapX(c, cell), MapX(c, cell + 7 * c.ModuleWidth), c.AddOn[k]);
  }
}

// Everything one band lower, and the line above in the digits' face, at their size or smaller
// when it would not fit the picture.
void PaintTitle(const TRenderContext& c, const std::u16string& title, std::int32_t band,
                Drawing& out) {
  if (title.empty()) return;
  for (FilledRect& r : out.Rects) {
    r.Area.Top += band;
    r.Area.Bottom += band;
  }
  for (GlyphRun& g : out.Glyphs) {
    g.Baseline += band;
    if (g.Clip) {
      g.Clip->Top += band;
      g.Clip->Bottom += band;
    }
  }
  gfx::Font font = c.DigitFont;
  const std::int32_t room = ClampToInt32(static_cast<long long>(out.Width) - 4);
  while (font.Size > 1 && gfx::TextWidth(font, title) > room) --font.Size;
  const std::int32_t w = gfx::TextWidth(font, title);
  GlyphRun run;
  run.Face = font.Face;
  run.Size = font.PixelSize();
  run.X = std::max<double>(0, (out.Width - w) / 2);
  // The line is the main symbol's: with an add-on, over its bars rather than over the picture
  // the add-on widens.
  if (c.AddOnBars.Length() > 0) {
    const double bars = GeometryOf(c.Form).SymbolModules * c.ModuleWidth;
    const double centre = (MapX(c, 0) + MapX(c, bars)) / 2.0;
    run.X = std::clamp(centre - w / 2.0, 0.0, std::max(0.0, double(out.Width) - w));
  }
  run.Baseline = 1 + gfx::TextAscent(font);
  run.Text = title;
  run.Clip = Box{0, 0, out.Width, double(band) + 1};
  out.Glyphs.push_back(std::move(run));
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

Result<ImageSize> ScreenImageSize(const SymbolSettings& settings, const Symbol& symbol) {
  const SymbolParts parts = ScreenParts(settings, symbol);
  if (parts.Title.empty() && parts.AddOn.empty()) {
    TRenderContext c = ScreenContext(settings, symbol.Kind);
    c.Form = parts.Form;
    return SizeOf(c, 0, settings.Dpi);
  }
  const TRenderContext c = Prepared(settings, parts, symbol.Kind);
  return SizeOf(c, TitleBand(c, parts), settings.Dpi);
}

Result<Drawing> DrawScreen(const SymbolSettings& settings, const Symbol& symbol) {
  if (!ScreenDrawable(settings))
    return Error("niente da disegnare (altezza oltre " + std::to_string(kMaxUndrawnBarHeight) +
                 " e spessore oltre 0, per favore)");
  const Result<ImageSize> size = ScreenImageSize(settings, symbol);
  if (!size) return size.error();
  Drawing drawing = NewImage(size->Width, size->Height);
  drawing.Dpi = settings.Dpi;
  drawing.BarReduction = settings.ReductionMm * settings.Dpi / 25.4;
  RenderCode(settings, drawing, symbol);
  return drawing;
}

Drawing NewImage(std::int32_t width, std::int32_t height) {
  Drawing drawing;
  drawing.Unit = DrawingUnit::Pixel;
  drawing.Width = width;
  drawing.Height = height;
  return drawing;
}

void RenderCode(const SymbolSettings& settings, Drawing& drawing, const Symbol& symbol) {
  const SymbolParts parts = ScreenParts(settings, symbol);
  drawing.OwnLayout = DrawsUpcA(settings, symbol);
  const TRenderContext context = Prepared(settings, parts, symbol.Kind);
  PaintPattern(PaintJob{context, drawing});
  PaintAddOn(context, drawing);
  PaintTitle(context, parts.Title, TitleBand(context, parts), drawing);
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
  context.OriginX = GeometryOf(context.Form).LeadingOutside
                        ? ClampToInt32(static_cast<long long>(width8) + context.QuietMargin)
                        : context.QuietMargin;
  context.TextTop = ClampToInt32(static_cast<long long>(context.BarHeight) - context.TextBand);
  context.BarBottom = context.BarHeight;
}

}  // namespace codicebarre
