#include "engine/print_layout.h"

#include <algorithm>
#include <cmath>

#include "engine/drawing_units.h"
#include "engine/symbology.h"

namespace codicebarre {
namespace {

// GS1 General Specifications, section 5.2 (EAN/UPC symbol dimensions, at the nominal X of
// 0.330 mm): EAN-13 is 25.93 mm high with bars of 22.85 mm, EAN-8 21.31 mm with bars of
// 18.23 mm; the light margins and bar heights of each kind are in its geometry. Guard bars reach
// 5X below the other bars. The 3.08 mm under the bars (9.33X) hold the human-readable OCR-B
// digits with at least 0.5X clear above them, as the figures draw them.
constexpr double kGs1GuardExtension = 5;    // modules
constexpr double kGs1DigitGap = 0.5;        // modules, bars to the top of the digits
constexpr double kGs1DigitHeightMm = 2.75;  // 3.08 mm less 0.5X above and below
constexpr double kGs1DigitBand = (25.93 - 22.85) / kNominalModuleMm;  // modules
// UPC-A's and UPC-E's number system and check digits, outside the bars, are drawn smaller.
constexpr double kGs1OutsideDigitScale = 0.75;
// An add-on's right light margin.
constexpr double kGs1AddOnRightMargin = 5;  // modules

struct InkBounds {
  double left = 0, right = 0, top = 0, bottom = 0;  // ems, y downward from the baseline
};

InkBounds InkOf(char32_t c) {
  const gfx::OutlineBounds& b = gfx::InkBoundsOf(gfx::Typeface::OcrB, c);
  if (b.Empty) return {0, gfx::OutlineOf(gfx::Typeface::OcrB, c).Advance, 0, 0};
  return {b.Left, b.Right, b.Top, b.Bottom};
}

void AddGlyph(Drawing& d, double em, double x, double baseline, char16_t c) {
  GlyphRun run;
  run.Face = gfx::Typeface::OcrB;
  run.Size = em;
  run.X = x;
  run.Baseline = baseline;
  run.Text = std::u16string(1, c);
  d.Glyphs.push_back(std::move(run));
}

char16_t CharacterAt(const TRenderContext& c, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return i < c.Code.size() ? c.Code[i] : u' ';
}

}  // namespace

Result<Drawing> DrawGs1(const SymbolSettings& s, const Symbol& symbol, bool exact) {
  // Whole dots: a fraction of a dot is no dot.
  const double dots = std::floor(s.ModuleWidth);
  if (!(s.Dpi > 0)) return Error("risoluzione non valida");
  if (!(dots >= 1)) return Error("il modulo è più stretto di un punto");
  const bool exactModule = exact && s.ModuleMm.has_value();
  const bool exactHeight = exact && s.HeightMm.has_value();
  const bool ownLayout = DrawsUpcA(s, symbol);
  const SymbolParts parts = PartsOf(symbol.Kind, symbol.Code, ownLayout);
  const TRenderContext context = EncodeParts(parts);
  const SymbolGeometry& g = GeometryOf(parts.Form);
  const double moduleMm = exactModule ? s.ModuleMm.value() : dots * 25.4 / s.Dpi;
  if (!(moduleMm > 0)) return Error("il modulo è più stretto di un punto");
  const double barHeight = exactHeight   ? s.HeightMm.value() / moduleMm
                           : s.BarHeight ? *s.BarHeight / dots
                                         : g.Gs1BarHeightMm / kNominalModuleMm;
  if (!(barHeight > 0)) return Error("altezza delle barre non valida");
  // Half a module may be no dot at all at low resolutions; the gap keeps at least one. An exact
  // drawing has no dots.
  const double gap = exactModule ? kGs1DigitGap : std::max(kGs1DigitGap, 1.0 / dots);

  const InkBounds eight = InkOf(U'8');
  const double em = kGs1DigitHeightMm / kNominalModuleMm / (eight.bottom - eight.top);
  // UPC's number system and check digits outside the bars are the smaller size.
  const double outsideEm = em * kGs1OutsideDigitScale;

  // The line above the symbol (ISBN, ISSN, ISMN): OCR-B at the digits' size, smaller when it is
  // wider than the symbol, centred over it.
  double titleEm = em, top = 0;
  if (!parts.Title.empty()) {
    double advance = 0;
    for (char16_t c : parts.Title) advance += gfx::OutlineOf(gfx::Typeface::OcrB, c).Advance;
    if (advance > 0) titleEm = std::min(em, g.SymbolModules / advance);
    top = gap + (eight.bottom - eight.top) * titleEm + 2 * gap;
  }

  const int addOnModules = static_cast<int>(context.AddOnBars.Length());
  const double addOnLeft = g.Gs1LeftMargin + g.SymbolModules + g.AddOnGap;
  const double width = addOnModules > 0 ? addOnLeft + addOnModules + kGs1AddOnRightMargin
                                        : g.Gs1LeftMargin + g.SymbolModules + g.Gs1RightMargin;
  const double baseline = top + barHeight + gap - eight.top * em;
  const double height = std::max(baseline + eight.bottom * em + kGs1DigitGap,
                                 top + barHeight + kGs1DigitBand - kGs1DigitGap + gap);
  Result<Drawing> started = ModuleDrawing(s, dots, moduleMm, width, height);
  if (!started) return started.error();
  Drawing d = std::move(*started);
  d.OwnLayout = ownLayout;

  const ModulePattern& pattern = context.Pattern;
  const int n = std::min<int>(static_cast<int>(pattern.Length()), g.SymbolModules);
  for (int i = 1; i <= n;) {
    if (pattern.At(i) != '1') {
      ++i;
      continue;
    }
    const int first = i;
    while (i <= n && pattern.At(i) == '1') ++i;
    const int last = i - 1;
    const double bottom = top + barHeight + (InGuard(parts.Form, last) ? kGs1GuardExtension : 0);
    d.Rects.push_back(
        {Box{g.Gs1LeftMargin + first - 1, top, g.Gs1LeftMargin + last, bottom}, true});
  }

  // Each character centred by its ink on the seven modules of its symbol character.
  auto centred = [&](char16_t c, double left, double right, double size) {
    const InkBounds ink = InkOf(c);
    return (left + right) / 2 - (ink.left + ink.right) / 2 * size;
  };
  if (g.LeadingOutside) {
    // The leading digit stands in the left light margin, a module clear of the start guard.
    const char16_t lead = CharacterAt(context, 1);
    const double size = g.TrailingOutside ? outsideEm : em;
    if (lead != u' ') {
      const InkBounds ink = InkOf(lead);
      AddGlyph(d, size, g.Gs1LeftMargin - 1 - ink.right * size, baseline, lead);
    }
  }
  if (g.TrailingOutside) {
    // The check digit in the right light margin, a module clear of the end guard.
    const char16_t check = CharacterAt(context, g.TrailingOutside);
    if (check != u' ') {
      const InkBounds ink = InkOf(check);
      AddGlyph(d, outsideEm, g.Gs1LeftMargin + g.SymbolModules + 1 - ink.left * outsideEm, baseline,
               check);
    }
  }
  for (const DigitCell& cell : g.Cells) {
    const char16_t c = CharacterAt(context, cell.Position);
    if (c == u' ') continue;
    const double left = g.Gs1LeftMargin + cell.FirstModule;
    AddGlyph(d, em, centred(c, left, left + 7, em), baseline, c);
  }

  if (addOnModules > 0) {
    // The add-on's digits stand above its bars, which reach down as far as the guard bars.
    const double addOnTop = top + kGs1DigitBand;
    const double addOnBottom =
        top + std::max(barHeight + kGs1GuardExtension, kGs1DigitBand + barHeight / 2);
    const AddOnPattern& bars = context.AddOnBars;
    for (int i = 1; i <= addOnModules;) {
      if (bars.At(i) != '1') {
        ++i;
        continue;
      }
      const int first = i;
      while (i <= addOnModules && bars.At(i) == '1') ++i;
      d.Rects.push_back(
          {Box{addOnLeft + first - 1, addOnTop, addOnLeft + i - 1, addOnBottom}, true});
    }
    const double addOnBaseline = top + gap - eight.top * em;
    for (std::size_t k = 0; k < context.AddOn.size(); ++k) {
      // After the 4-module start, each character's seven modules and a 2-module separator.
      const double left = addOnLeft + 4 + 9.0 * static_cast<double>(k);
      const char16_t c = context.AddOn[k];
      AddGlyph(d, em, centred(c, left, left + 7, em), addOnBaseline, c);
    }
  }

  if (!parts.Title.empty()) {
    GlyphRun run;
    run.Face = gfx::Typeface::OcrB;
    run.Size = titleEm;
    double advance = 0;
    for (char16_t c : parts.Title) advance += gfx::OutlineOf(gfx::Typeface::OcrB, c).Advance;
    run.X = g.Gs1LeftMargin + (g.SymbolModules - advance * titleEm) / 2;
    run.Baseline = gap - eight.top * titleEm;
    run.Text = parts.Title;
    d.Glyphs.push_back(std::move(run));
  }

  if (s.Marks) {
    // The indicators' tips reach the outer edges of the light margins.
    const InkBounds greater = InkOf(U'>');
    AddGlyph(d, em, width - greater.right * em, baseline, u'>');
    if (!g.LeadingOutside) {
      const InkBounds less = InkOf(U'<');
      AddGlyph(d, em, -less.left * em, baseline, u'<');
    }
  }
  return d;
}

}  // namespace codicebarre
