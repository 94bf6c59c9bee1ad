#include "engine/symbol.h"

#include <algorithm>
#include <cmath>

#include "engine/painter.h"
#include "engine/render.h"

namespace codicebarre {
namespace {

// GS1 General Specifications, section 5.2 (EAN/UPC symbol dimensions, at the nominal X of
// 0.330 mm): EAN-13 is 37.29 mm wide (11X + 95X + 7X light margins and symbol) and 25.93 mm high
// with bars of 22.85 mm; EAN-8 is 26.73 mm wide (7X + 67X + 7X) and 21.31 mm high with bars of
// 18.23 mm. Guard bars reach 5X below the other bars. The 3.08 mm under the bars (9.33X) hold the
// human-readable OCR-B digits with at least 0.5X clear above them, as the figures draw them.
struct Gs1Geometry {
  double leftMargin;   // modules
  double rightMargin;  // modules
  int symbolModules;
  double barHeightMm;  // ordinary bars at nominal size
};
constexpr Gs1Geometry kGs1Ean13{11, 7, 95, 22.85};
constexpr Gs1Geometry kGs1Ean8{7, 7, 67, 18.23};
constexpr double kGs1GuardExtension = 5;    // modules
constexpr double kGs1DigitGap = 0.5;        // modules, bars to the top of the digits
constexpr double kGs1DigitHeightMm = 2.75;  // 3.08 mm less 0.5X above and below
constexpr double kGs1DigitBand = (25.93 - 22.85) / kNominalModuleMm;  // modules

// Where the human-readable characters stand: (position in Code, first module of its 7), the
// module counted from 0 at the start of the symbol.
struct DigitCell {
  int position;
  int firstModule;
};
constexpr DigitCell kEan13Cells[] = {{2, 3},  {3, 10}, {4, 17},  {5, 24},  {6, 31},  {7, 38},
                                     {8, 50}, {9, 57}, {10, 64}, {11, 71}, {12, 78}, {13, 85}};
constexpr DigitCell kEan8Cells[] = {{1, 3},  {2, 10}, {3, 17}, {4, 24},
                                    {5, 36}, {6, 43}, {7, 50}, {8, 57}};

struct InkBounds {
  double left = 0, right = 0, top = 0, bottom = 0;  // ems, y downward from the baseline
};

InkBounds InkOf(char32_t c) {
  const gfx::GlyphOutline outline = gfx::OutlineOf(gfx::Typeface::OcrB, c);
  InkBounds b{1e9, -1e9, 1e9, -1e9};
  for (const gfx::PathStep& step : outline.Path) {
    const int n = step.kind == gfx::PathStep::CubicTo  ? 3
                  : step.kind == gfx::PathStep::QuadTo ? 2
                                                       : 1;
    for (int i = 0; i < n; ++i) {
      b.left = std::min(b.left, step.x[i]);
      b.right = std::max(b.right, step.x[i]);
      b.top = std::min(b.top, step.y[i]);
      b.bottom = std::max(b.bottom, step.y[i]);
    }
  }
  if (outline.Path.empty()) b = {0, outline.Advance, 0, 0};
  return b;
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

std::optional<Drawing> DrawGs1(const SymbolSettings& s, const std::u16string& code) {
  const TRenderContext context = EncodeCode(code);
  const Gs1Geometry& g = context.IsEan13 ? kGs1Ean13 : kGs1Ean8;
  const double dots = s.ModuleDots;
  const double moduleMm = s.ModuleMm ? *s.ModuleMm : dots * 25.4 / s.Dpi;
  if (!(moduleMm > 0)) return std::nullopt;
  const double barHeight = s.HeightMm     ? *s.HeightMm / moduleMm
                           : s.HeightDots ? *s.HeightDots / dots
                                          : g.barHeightMm / kNominalModuleMm;
  if (!(barHeight > 0)) return std::nullopt;
  // Half a module may be no dot at all at low resolutions; the gap keeps at least one. An exact
  // drawing has no dots.
  const double gap = s.ModuleMm ? kGs1DigitGap : std::max(kGs1DigitGap, 1.0 / dots);

  const InkBounds eight = InkOf(U'8');
  const double em = kGs1DigitHeightMm / kNominalModuleMm / (eight.bottom - eight.top);
  const double baseline = barHeight + gap - eight.top * em;
  const double width = g.leftMargin + g.symbolModules + g.rightMargin;
  const double height = std::max(baseline + eight.bottom * em + kGs1DigitGap,
                                 barHeight + kGs1DigitBand - kGs1DigitGap + gap);
  CheckImageSize(std::nearbyintl(static_cast<long double>(width) * dots),
                 std::nearbyintl(static_cast<long double>(height) * dots));

  Drawing d;
  d.Unit = DrawingUnit::Module;
  d.Width = width;
  d.Height = height;
  d.Dpi = s.Dpi;
  d.DotsPerUnit = s.ModuleDots;
  d.ModuleMm = moduleMm;
  d.BarReduction = s.ReductionMm / moduleMm;

  const ModulePattern& pattern = context.Pattern;
  const int n = std::min<int>(static_cast<int>(pattern.Length()), g.symbolModules);
  for (int i = 1; i <= n;) {
    if (pattern.At(i) != '1') {
      ++i;
      continue;
    }
    const int first = i;
    while (i <= n && pattern.At(i) == '1') ++i;
    const int last = i - 1;
    const double bottom = barHeight + (InGuard(context.IsEan13, last) ? kGs1GuardExtension : 0);
    d.Rects.push_back({Box{g.leftMargin + first - 1, 0, g.leftMargin + last, bottom}, true});
  }

  // Each character centred by its ink on the seven modules of its symbol character.
  auto centred = [&](char16_t c, double left, double right) {
    const InkBounds ink = InkOf(c);
    return (left + right) / 2 - (ink.left + ink.right) / 2 * em;
  };
  auto cells = [&](const auto& table) {
    for (const DigitCell& cell : table) {
      const char16_t c = CharacterAt(context, cell.position);
      if (c == u' ') continue;
      const double left = g.leftMargin + cell.firstModule;
      AddGlyph(d, em, centred(c, left, left + 7), baseline, c);
    }
  };
  if (context.IsEan13) {
    // The leading digit stands in the left light margin, a module clear of the start guard.
    const char16_t lead = CharacterAt(context, 1);
    if (lead != u' ') {
      const InkBounds ink = InkOf(lead);
      AddGlyph(d, em, g.leftMargin - 1 - ink.right * em, baseline, lead);
    }
    cells(kEan13Cells);
  } else {
    cells(kEan8Cells);
  }
  if (s.Marks) {
    // The indicators' tips reach the outer edges of the light margins.
    const InkBounds greater = InkOf(U'>');
    AddGlyph(d, em, width - greater.right * em, baseline, u'>');
    if (!context.IsEan13) {
      const InkBounds less = InkOf(U'<');
      AddGlyph(d, em, -less.left * em, baseline, u'<');
    }
  }
  return d;
}

}  // namespace

std::optional<Drawing> DrawSymbol(const SymbolSettings& s, const std::u16string& code) {
  if (s.ModuleDots < 1 || !(s.Dpi > 0)) return std::nullopt;
  if (s.Layout == SymbolLayout::Gs1) return DrawGs1(s, code);
  RenderSettings settings;
  settings.BarHeight = s.HeightDots.value_or(240);
  settings.ModuleWidth = s.ModuleDots;
  settings.CurrentCode = code;
  std::optional<Drawing> d = DrawBarcode(settings);
  if (d) {
    d->Dpi = s.Dpi;
    d->BarReduction = s.ReductionMm * s.Dpi / 25.4;
  }
  return d;
}

}  // namespace codicebarre
