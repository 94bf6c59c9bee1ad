#include "engine/painter.h"

#include <algorithm>

#include "engine/symbology.h"
#include "util/saturate.h"

namespace codicebarre {
namespace {

// A character's box spans the seven modules of its symbol character and is drawn when the walk
// reaches the last of them, its trigger.
constexpr int kCellModules = 7;

char16_t CharacterAt(const TRenderContext& context, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return i < context.Code.size() ? context.Code[i] : u' ';
}

}  // namespace

void PaintPattern(const PaintJob& job) {
  const ModulePattern& pattern = job.Context.Pattern;
  const int n = static_cast<int>(pattern.Length());
  const double module = job.Context.ModuleWidth;
  // Which modules may trigger a character, found once for the walk: PaintDigitAt's search of
  // the cells runs only at those (13 modules of an EAN-13's 95) instead of at every module.
  const SymbolGeometry& geometry = GeometryOf(job.Context.Form);
  constexpr int kMaxTable = 256;
  bool triggers[kMaxTable + 1] = {};
  const bool table = n <= kMaxTable;
  if (table) {
    for (const DigitCell& cell : geometry.Cells) {
      const int at = cell.FirstModule + kCellModules;
      if (at >= 1 && at <= n) triggers[at] = true;
    }
    if (geometry.SymbolModules >= 1 && geometry.SymbolModules <= n)
      triggers[geometry.SymbolModules] = true;
    if (n >= 1) triggers[1] = true;
  }
  const auto digitAt = [&](int i) {
    if (!table || triggers[i]) PaintDigitAt(job, i);
  };
  // Room for every bar and character of the walk, made once.
  job.Out.Rects.reserve(job.Out.Rects.size() + static_cast<std::size_t>(n / 2 + 1));
  job.Out.Glyphs.reserve(job.Out.Glyphs.size() + geometry.Cells.size() + 2);
  int i = 1;
  double offset = 0.0;
  double run = 0.0;
  while (i <= n) {
    if (pattern.At(i) == '1') {
      while (i <= n && pattern.At(i) == '1') {
        run += module;
        digitAt(i);
        ++i;
      }
      PaintBar(job, i - 1, offset, run);
      offset += run;
      run = 0.0;
    }
    // Anything that is not a dark module counts as light, so the walk always advances.
    while (i <= n && pattern.At(i) != '1') {
      offset += module;
      digitAt(i);
      ++i;
    }
  }
}

void PaintDigitAt(const PaintJob& job, int index) {
  const TRenderContext& c = job.Context;
  const SymbolGeometry& geometry = GeometryOf(c.Form);
  if (geometry.LeadingOutside && index == 1) {
    PaintDigit(job, 1, ClampToInt32(static_cast<long long>(c.OriginX) - 3), CharacterAt(c, 1));
    return;
  }
  if (geometry.TrailingOutside && index == geometry.SymbolModules) {
    // Three pixels clear of the end guard, in a box as wide as "8": an add-on may follow.
    const long long left = static_cast<long long>(MapX(c, index * c.ModuleWidth)) + 3;
    const long long eight = gfx::TextWidth(c.DigitFont, u"8");
    PaintDigit(job, ClampToInt32(left), ClampToInt32(left + eight + 1),
               CharacterAt(c, geometry.TrailingOutside));
    return;
  }
  for (const DigitCell& cell : geometry.Cells) {
    if (cell.FirstModule + kCellModules != index) continue;
    const int right = MapX(c, (cell.FirstModule + kCellModules) * c.ModuleWidth);
    const int left = MapX(c, cell.FirstModule * c.ModuleWidth);
    PaintDigit(job, left, right, CharacterAt(c, cell.Position));
    return;
  }
}

void PaintBar(const PaintJob& job, int last, double start, double width) {
  const TRenderContext& c = job.Context;
  const long long drop = InGuard(c.Form, last) ? c.GuardDrop : 0;
  const int x0 = MapX(c, start);
  const int y0 = MapY(c, 0.0);
  const int x1 = ClampToInt32(static_cast<long long>(MapX(c, start + width)) - 1);
  const int y1 =
      MapY(c, static_cast<double>(static_cast<long long>(c.BarHeight) - c.TextBand + drop));
  // The bar covers every column and row between its corners, both included, whichever way
  // round they come.
  const auto [left, right] = std::minmax(x0, x1);
  const auto [top, bottom] = std::minmax(y0, y1);
  job.Out.Rects.push_back(
      {Box{double(left), double(top), double(right) + 1, double(bottom) + 1}, /*Bar=*/true});
}

void PaintDigit(const PaintJob& job, int left, int right, char16_t character) {
  const TRenderContext& c = job.Context;
  const std::u16string text(1, character);
  const long long w = gfx::TextWidth(c.DigitFont, text);
  // Division truncates toward zero: a character one pixel too wide starts at left - 1.
  const int x = ClampToInt32(left + (static_cast<long long>(right) - left - w + 1) / 2);
  // The text cell's top is at TextTop; the run is placed by its baseline.
  const long long baseline = static_cast<long long>(c.TextTop) + gfx::TextAscent(c.DigitFont);
  GlyphRun run;
  run.Face = c.DigitFont.Face;
  run.Size = c.DigitFont.PixelSize();
  run.X = x;
  run.Baseline = static_cast<double>(baseline);
  run.Text = text;
  run.Clip = Box{double(left), double(c.TextTop), double(right), double(c.BarBottom)};
  job.Out.Glyphs.push_back(std::move(run));
}

}  // namespace codicebarre
