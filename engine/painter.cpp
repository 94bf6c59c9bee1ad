#include "engine/painter.h"

#include <algorithm>

#include "util/saturate.h"

namespace codicebarre {
namespace {

struct DigitBox {
  int trigger;   // module index at which the character is drawn
  int position;  // position in Code, counted from 1
  int left;      // box edges in modules
  int right;
};

// Each box spans the seven modules of one symbol character and ends at its trigger.
constexpr DigitBox kEan13Boxes[] = {{10, 2, 3, 10},   {17, 3, 10, 17},  {24, 4, 17, 24},
                                    {31, 5, 24, 31},  {38, 6, 31, 38},  {45, 7, 38, 45},
                                    {57, 8, 50, 57},  {64, 9, 57, 64},  {71, 10, 64, 71},
                                    {78, 11, 71, 78}, {85, 12, 78, 85}, {92, 13, 85, 92}};
constexpr DigitBox kEan8Boxes[] = {{10, 1, 3, 10},  {17, 2, 10, 17}, {24, 3, 17, 24},
                                   {31, 4, 24, 31}, {43, 5, 36, 43}, {50, 6, 43, 50},
                                   {57, 7, 50, 57}, {64, 8, 57, 64}};

struct GuardRanges {
  int start_from, start_to, centre_from, centre_to, end_from, end_to;
};
constexpr GuardRanges kEan13Guards{1, 3, 46, 50, 93, 95};
constexpr GuardRanges kEan8Guards{1, 3, 32, 36, 65, 67};

char16_t CharacterAt(const TRenderContext& context, int position) {
  const auto i = static_cast<std::size_t>(position - 1);
  return i < context.Code.size() ? context.Code[i] : u' ';
}

}  // namespace

bool InGuard(bool ean13, int m) {
  const GuardRanges& g = ean13 ? kEan13Guards : kEan8Guards;
  return (m >= g.start_from && m <= g.start_to) || (m >= g.centre_from && m <= g.centre_to) ||
         (m >= g.end_from && m <= g.end_to);
}

void PaintPattern(const PaintJob& job) {
  const ModulePattern& pattern = job.Context.Pattern;
  const int n = static_cast<int>(pattern.Length());
  const double module = job.Settings.ModuleWidth;
  int i = 1;
  double offset = 0.0;
  double run = 0.0;
  while (i <= n) {
    if (pattern.At(i) == '1') {
      while (i <= n && pattern.At(i) == '1') {
        run += module;
        PaintDigitAt(job, i);
        ++i;
      }
      PaintBar(job, i - 1, offset, run);
      offset += run;
      run = 0.0;
    }
    // Anything that is not a dark module counts as light, so the walk always advances.
    while (i <= n && pattern.At(i) != '1') {
      offset += module;
      PaintDigitAt(job, i);
      ++i;
    }
  }
}

void PaintDigitAt(const PaintJob& job, int index) {
  const TRenderContext& c = job.Context;
  if (c.IsEan13 && index == 1) {
    PaintDigit(job, 1, ClampToInt32(static_cast<long long>(job.Settings.OriginX) - 3),
               CharacterAt(c, 1));
    return;
  }
  const double module = job.Settings.ModuleWidth;
  auto paint = [&](const auto& boxes) {
    for (const DigitBox& box : boxes) {
      if (box.trigger != index) continue;
      const int right = MapX(job.Settings, box.right * module);
      const int left = MapX(job.Settings, box.left * module);
      PaintDigit(job, left, right, CharacterAt(c, box.position));
      return;
    }
  };
  if (c.IsEan13)
    paint(kEan13Boxes);
  else
    paint(kEan8Boxes);
}

void PaintBar(const PaintJob& job, int last, double start, double width) {
  const TRenderContext& c = job.Context;
  const RenderSettings& s = job.Settings;
  const long long drop = InGuard(c.IsEan13, last) ? c.GuardDrop : 0;
  const int x0 = MapX(s, start);
  const int y0 = MapY(s, 0.0);
  const int x1 = ClampToInt32(static_cast<long long>(MapX(s, start + width)) - 1);
  const int y1 =
      MapY(s, static_cast<double>(static_cast<long long>(s.BarHeight) - c.TextBand + drop));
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
