// Pages of labels: the templates' grids on their pages, what a label holds and where, and pages
// handed on as they fill. Symbols are read back from the page's own raster by zxing-cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "engine/page.h"
#include "engine/page_raster.h"
#include "graphics/font.h"
#include "tests/support/decode.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

using testing::DecodeWithZxing;
using testing::kHaveZxing;

// Parses "W×H" out of a refusal: the size it says the label needs.
std::pair<double, double> NeededSize(const std::string& message) {
  const std::size_t at = message.find("ne servono almeno ");
  EXPECT_NE(at, std::string::npos) << message;
  std::string rest = message.substr(at + 18);
  for (char& c : rest)
    if (c == ',') c = '.';
  // Split at the sign by hand: the Windows C library's scanf does not match a multi-byte
  // character of its format.
  const std::string times = "×";
  const std::size_t sign = rest.find(times);
  EXPECT_NE(sign, std::string::npos) << message;
  if (sign == std::string::npos) return {0, 0};
  return {std::strtod(rest.c_str(), nullptr),
          std::strtod(rest.c_str() + sign + times.size(), nullptr)};
}

// The page's region as its own picture.
gfx::Bitmap Crop(const gfx::Bitmap& page, const Box& mm, double dpi) {
  const auto dot = [dpi](double v) { return static_cast<int>(std::lround(v * dpi / 25.4)); };
  const int left = std::max(0, dot(mm.Left)), top = std::max(0, dot(mm.Top));
  const int right = std::min(page.Width(), dot(mm.Right));
  const int bottom = std::min(page.Height(), dot(mm.Bottom));
  gfx::Bitmap out(right - left, bottom - top);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) out.SetPixel(x - left, y - top, page.Pixel(x, y));
  return out;
}

TEST(SheetTemplates, EveryGridLiesOnItsPageAndEveryNameIsItsOwn) {
  std::set<std::string> names;
  for (const SheetTemplate& t : SheetTemplates()) {
    EXPECT_TRUE(names.insert(t.Name).second) << t.Name;
    EXPECT_FALSE(CheckSheet(t)) << t.Name << ": " << CheckSheet(t).message();
    EXPECT_EQ(FindSheet(AsciiLower(t.Name)), &t);
    // The last cell's corner is the grid's extent.
    const Box last = t.Cell(t.LabelsPerPage() - 1);
    EXPECT_LE(last.Right, t.PageWidthMm + kSheetToleranceMm) << t.Name;
    EXPECT_LE(last.Bottom, t.PageHeightMm + kSheetToleranceMm) << t.Name;
  }
  EXPECT_EQ(names.size(), 12u);
  const SheetTemplate* t = FindSheet("3x8-70x37");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(SheetTitle(*t), "3×8 – 70×37 mm");
  EXPECT_EQ(SheetTitle(*FindSheet("3x7-64x38.1")), "3×7 – 64×38,1 mm");
  // Row by row: the fourth cell starts the second row.
  EXPECT_EQ(t->Cell(3), (Box{0, 37, 70, 74}));
  EXPECT_EQ(FindSheet("3x8-70x38"), nullptr);
}

TEST(SheetTemplates, AGridBeyondThePageOrOverlappingLabelsIsRefusedWithTheNumbers) {
  SheetTemplate t = *FindSheet("2x5-90x50.8");
  t.Rows = 6;  // 22 + 6 x 50.8 = 326.8 mm on a 297 mm page
  const Error e = CheckSheet(t);
  ASSERT_TRUE(e);
  EXPECT_NE(e.message().find("326,8"), std::string::npos) << e.message();
  EXPECT_NE(e.message().find("297"), std::string::npos) << e.message();

  t = *FindSheet("2x5-90x50.8");
  t.PitchXMm = 80;  // less than the label's 90 mm
  ASSERT_TRUE(CheckSheet(t));
  EXPECT_NE(CheckSheet(t).message().find("sovrappongono"), std::string::npos);

  // A roll label is its own page.
  EXPECT_FALSE(CheckSheet(RollTemplate(50, 30)));
  EXPECT_TRUE(CheckSheet(RollTemplate(0, 30)));
}

TEST(PlanLabel, TheLargestInRangeModuleThatFitsWithTheTextUnderIt) {
  struct Case {
    double w, h;
    int lines;
    std::optional<double> dpi;
    bool barsCut;
  };
  // At 203 dpi the smallest module in the range is 3 dots (114 %): its full height does not fit
  // a 30 mm label, so the bars are cut, to no less than their height at 80 % (18.28 mm).
  const Case cases[] = {
      {70, 37, 2, std::nullopt, false},  {70, 37, 0, std::nullopt, false},
      {70, 37, 2, 300.0, false},         {99.1, 67.7, 2, 600.0, false},
      {50, 30, 1, 203.0, true},          {50, 30, 0, 300.0, false},
      {100, 50, 2, std::nullopt, false}, {64, 38.1, 2, 300.0, false},
      {48.5, 25.4, 0, 300.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << "x" << c.h << " lines " << c.lines << " dpi " << c.dpi.value_or(0));
    LabelSettings s;
    s.TextLines = c.lines;
    s.Dpi = c.dpi;
    LabelPlan p;
    ASSERT_FALSE(PlanLabel(c.w, c.h, s, u"5901234123457", &p));
    EXPECT_GE(p.ModuleMm, kMinModuleMm - 1e-9);
    EXPECT_LE(p.ModuleMm, kMaxModuleMm + 1e-9);
    // EAN-13 with its light margins is 113 modules wide.
    EXPECT_NEAR(p.SymbolWidthMm, 113 * p.ModuleMm, 1e-9);
    EXPECT_GE(p.SymbolLeftMm, kLabelEdgeMm - 1e-9);
    EXPECT_LE(p.SymbolLeftMm + p.SymbolWidthMm, c.w - kLabelEdgeMm + 1e-9);
    EXPECT_GE(p.SymbolTopMm, kLabelEdgeMm - 1e-9);
    EXPECT_NEAR(p.SymbolLeftMm, (c.w - p.SymbolWidthMm) / 2, 1e-9);
    EXPECT_EQ(p.BarHeightMm.has_value(), c.barsCut);
    if (p.BarHeightMm) {
      EXPECT_GE(*p.BarHeightMm, 22.85 * 0.8 - 1e-6);
      EXPECT_LT(*p.BarHeightMm, 22.85 * p.ModuleMm / 0.33);
    }
    if (c.dpi) {
      EXPECT_NEAR(p.ModuleMm, p.ModuleDots * 25.4 / *c.dpi, 1e-12);
      // One dot more would leave the range, or not fit without cutting the bars (further).
      LabelSettings more = s;
      more.ModuleMm = (p.ModuleDots + 1) * 25.4 / *c.dpi;
      LabelPlan bigger;
      EXPECT_TRUE(more.ModuleMm > kMaxModuleMm ||
                  PlanLabel(c.w, c.h, more, u"5901234123457", &bigger) ||
                  (bigger.BarHeightMm && (!p.BarHeightMm || *bigger.BarHeightMm < *p.BarHeightMm)))
          << "X of " << p.ModuleDots + 1 << " dots fits too";
    } else if (p.ModuleMm < kMaxModuleMm - 1e-9 && !c.barsCut) {
      // The label's width or height is used up.
      const double bottom = c.lines > 0 ? p.TextTopMm + p.TextEmMm * (1.15 * c.lines)
                                        : p.SymbolTopMm + p.SymbolHeightMm;
      const bool widthFull = std::abs(p.SymbolWidthMm - (c.w - 2 * kLabelEdgeMm)) < 1e-6;
      const bool heightFull = std::abs(bottom - (c.h - kLabelEdgeMm)) < 1e-6;
      EXPECT_TRUE(widthFull || heightFull) << "bottom " << bottom;
    }
  }
}

TEST(PlanLabel, ALabelTooSmallIsRefusedWithASizeThatThenFits) {
  struct Case {
    double w, h;
    int lines;
    const char16_t* code;
    std::optional<double> x;
  };
  const Case cases[] = {
      {38, 21.2, 2, u"5901234123457", std::nullopt},  // 5x13: no EAN-13 fits at 80 %
      {38, 21.2, 0, u"5901234123457", std::nullopt},
      {20, 30, 0, u"96385074", std::nullopt},  // narrower than an EAN-8 at 80 %
      {70, 37, 2, u"5901234123457", 0.66},     // 200 % asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
    LabelSettings s;
    s.TextLines = c.lines;
    s.ModuleMm = c.x;
    LabelPlan p;
    const Error e = PlanLabel(c.w, c.h, s, c.code, &p);
    ASSERT_TRUE(e);
    EXPECT_NE(e.message().find("troppo piccola"), std::string::npos) << e.message();
    const auto [w, h] = NeededSize(e.message());
    EXPECT_FALSE(PlanLabel(w, h, s, c.code, &p)) << e.message();
  }
  // EAN-8 fits the small label that refuses EAN-13.
  LabelSettings one;
  one.TextLines = 1;
  LabelPlan p;
  EXPECT_FALSE(PlanLabel(38, 21.2, one, u"96385074", &p));
  EXPECT_NEAR(p.SymbolWidthMm, 81 * p.ModuleMm, 1e-9);
}

TEST(DrawLabel, TextLinesShrinkThenAreCutAndStayOnTheLabel) {
  LabelSettings s;
  s.TextLines = 2;
  LabelPlan p;
  ASSERT_FALSE(PlanLabel(70, 37, s, u"5901234123457", &p));
  const std::u16string longName =
      u"Pasta di semola di grano duro trafilata al bronzo, confezione famiglia da un chilo, "
      u"prodotta in Italia con grano italiano";
  const struct {
    std::u16string name;
    bool shrunk, cut;
  } cases[] = {{u"Pasta", false, false},
               {u"Caffè macinato per moka, miscela arabica e robusta, 250 g", true, false},
               {longName, true, true}};
  for (const auto& c : cases) {
    const Drawing d = DrawLabel(p, {u"5901234123457", {c.name, u"€ 1,99"}});
    std::vector<const GlyphRun*> text;
    for (const GlyphRun& g : d.Glyphs)
      if (g.AsText) text.push_back(&g);
    ASSERT_EQ(text.size(), 2u);
    const GlyphRun& name = *text[0];
    double width = 0;
    for (std::size_t i = 0; i < name.Text.size();)
      width += gfx::OutlineOf(gfx::Typeface::Sans, NextCodePoint(name.Text, i)).Advance * name.Size;
    EXPECT_GE(name.X, kLabelEdgeMm - 1e-9) << ToUtf8(name.Text);
    EXPECT_LE(name.X + width, 70 - kLabelEdgeMm + 1e-9) << ToUtf8(name.Text);
    EXPECT_EQ(name.Size < p.TextEmMm, c.shrunk) << ToUtf8(name.Text);
    EXPECT_EQ(name.Text.back() == u'…', c.cut) << ToUtf8(name.Text);
    if (!c.cut) {
      EXPECT_EQ(name.Text, c.name);
    } else {
      EXPECT_DOUBLE_EQ(name.Size, kMinTextEmMm);
      EXPECT_TRUE(longName.starts_with(name.Text.substr(0, name.Text.size() - 1)));
    }
    // Under the symbol: the text's top is below every bar and digit.
    double symbolBottom = 0;
    for (const FilledRect& r : d.Rects) symbolBottom = std::max(symbolBottom, r.Area.Bottom);
    EXPECT_GT(name.Baseline - name.Size * 0.905, symbolBottom);
    EXPECT_EQ(text[1]->Text, u"€ 1,99");
    EXPECT_LE(text[1]->Baseline + text[1]->Size * 0.212, 37 - kLabelEdgeMm + 1e-9);
  }
}

TEST(PageComposer, PagesFillRowByRowFromTheStartCellAndEveryLabelDecodesInItsCell) {
  const SheetTemplate sheet = *FindSheet("3x8-70x37");
  LabelSettings s;
  s.TextLines = 2;
  s.Dpi = 300;
  std::vector<Drawing> pages;
  PageComposer composer(sheet, s, 5, [&](const Drawing& page) {
    pages.push_back(page);
    return Error();
  });
  const std::u16string codes[] = {u"5901234123457", u"4006381333931", u"96385074",
                                  u"8001234567897"};
  // 5 empty, then 23 labels and one empty cell: 29 cells, two pages.
  for (int i = 0; i < 23; ++i) {
    if (i == 10) {
      PageComposer::Skipped where;
      ASSERT_FALSE(composer.Skip(1, &where));
      EXPECT_EQ(where.page, 1);
      EXPECT_EQ(where.cell, 16);
    }
    ASSERT_FALSE(composer.Add({codes[i % 4], {u"Prodotto", u"€ 2,50"}}));
  }
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_FALSE(composer.Finish());
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(composer.LabelsDrawn(), 23);
  EXPECT_EQ(pages[0].Width, 210);
  EXPECT_EQ(pages[0].Height, 297);

  if (!kHaveZxing) GTEST_SKIP() << "zxing-cpp not available";
  const gfx::Bitmap first = *RasterizePage(pages[0], 300);
  const gfx::Bitmap second = *RasterizePage(pages[1], 300);
  EXPECT_EQ(first.Width(), 2480);
  EXPECT_EQ(first.Height(), 3508);
  int label = 0;
  for (int cell = 0; cell < 29; ++cell) {
    const bool empty = cell < 5 || cell == 15;
    const gfx::Bitmap picture = Crop(cell < 24 ? first : second, sheet.Cell(cell % 24), 300);
    const std::optional<std::string> read = DecodeWithZxing(picture);
    if (empty) {
      EXPECT_FALSE(read) << "cell " << cell;
      continue;
    }
    EXPECT_EQ(read.value_or("-"), ToUtf8(codes[label % 4])) << "cell " << cell;
    ++label;
  }
}

TEST(RasterizePage, ASymbolOnTheDotsKeepsEveryBarsWholeDots) {
  // 3 dots at 300 dpi; the cell's left edge (10.3 mm) is not on a dot, the symbol is put on one.
  SheetTemplate sheet = RollTemplate(60, 40);
  LabelSettings s;
  s.Dpi = 300;
  s.ModuleMm = 3 * 25.4 / 300;
  std::optional<Drawing> page;
  PageComposer composer(sheet, s, 0, [&](const Drawing& d) {
    page = d;
    return Error();
  });
  ASSERT_FALSE(composer.Add({u"5901234123457", {}}));
  ASSERT_FALSE(composer.Finish());
  ASSERT_TRUE(page);
  const gfx::Bitmap bitmap = *RasterizePage(*page, 300);
  // Run lengths along a row through the bars: every one a multiple of 3 dots.
  const int y = bitmap.Height() / 3;
  int run = 0, runs = 0;
  bool dark = false;
  for (int x = 0; x <= bitmap.Width(); ++x) {
    const bool ink = x < bitmap.Width() && bitmap.Pixel(x, y) == gfx::kBlack;
    if (ink != dark) {
      if (dark) {
        EXPECT_EQ(run % 3, 0) << "bar ending at " << x;
        ++runs;
      }
      run = 0;
      dark = ink;
    }
    ++run;
  }
  EXPECT_EQ(runs, 30);  // EAN-13: 30 bars (guards included) in the middle of the bars
}

TEST(RasterizePageArea, BandsAndWindowsGiveTheWholePagesDots) {
  // Labels with text lines, a bar reduction and dots that are no whole fraction of a millimetre;
  // bands as thin as one row cut through the glyphs.
  const SheetTemplate& sheet = *FindSheet("3x8-70x37");
  LabelSettings s;
  s.Dpi = 203;
  s.ReductionMm = 0.03;
  s.TextLines = 2;
  std::optional<Drawing> page;
  PageComposer composer(sheet, s, 0, [&](const Drawing& d) {
    page = d;
    return Error();
  });
  for (const char16_t* code : {u"5901234123457", u"96385074", u"4006381333931"})
    ASSERT_FALSE(composer.Add({code, {u"Caffè macinato gàèìòù", u"€ 3,49"}}));
  ASSERT_FALSE(composer.Finish());
  ASSERT_TRUE(page);
  const gfx::Bitmap whole = *RasterizePage(*page, 203);
  for (const int rows : {1, 7, 64, 5000}) {
    SCOPED_TRACE(rows);
    gfx::Bitmap band(whole.Width(), rows);
    int differing = 0;
    for (int top = 0; top < whole.Height(); top += rows) {
      RasterizePageArea(*page, 203, 0, top, band);
      for (int y = 0; y < rows && top + y < whole.Height(); ++y)
        differing += std::memcmp(band.Row(y), whole.Row(top + y), band.Width() * 3u) != 0;
    }
    EXPECT_EQ(differing, 0);
  }
  // A window off the corner, as the read-back takes a label's symbol alone; beyond the page white.
  const int left = 301, top = 97;
  gfx::Bitmap window(whole.Width() - left + 40, 500);
  RasterizePageArea(*page, 203, left, top, window);
  for (int y = 0; y < window.Height(); ++y)
    for (int x = 0; x < window.Width(); ++x)
      ASSERT_EQ(window.Pixel(x, y),
                x + left < whole.Width() ? whole.Pixel(x + left, y + top) : gfx::kWhite)
          << x << "," << y;
}

}  // namespace
}  // namespace codicebarre
