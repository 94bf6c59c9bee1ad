// Both layouts through the one entry: the gs1 drawing list in modules, its raster in whole dots,
// and the screen layout's pixels unchanged.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/raster.h"
#include "engine/symbol.h"
#include "graphics/font.h"

namespace codicebarre {
namespace {

// The gs1 layout at whole dots.
SymbolSettings Gs1(int dots, double dpi = 300, bool marks = false) {
  SymbolSettings s;
  s.Layout = SymbolLayout::Gs1;
  s.ModuleWidth = dots;
  s.Dpi = dpi;
  s.Marks = marks;
  return s;
}

// Left and right ink edges of a run, in the drawing's units.
std::pair<double, double> InkOf(const GlyphRun& run) {
  double left = 1e9, right = -1e9;
  for (const gfx::PathStep& step : gfx::OutlineOf(run.Face, run.Text[0]).Path) {
    const int points = step.kind == gfx::PathStep::CubicTo  ? 3
                       : step.kind == gfx::PathStep::QuadTo ? 2
                                                            : 1;
    for (int i = 0; i < points; ++i) {
      left = std::min(left, run.X + step.x[i] * run.Size);
      right = std::max(right, run.X + step.x[i] * run.Size);
    }
  }
  return {left, right};
}

TEST(DrawSymbol, Gs1LaysTheSymbolOutInModulesWithItsLightMargins) {
  struct Case {
    std::u16string code;
    double left, right;  // light margins, modules
    int symbol;          // modules
    double bars;         // nominal height of the ordinary bars, modules
    std::size_t glyphs;
    std::u16string leading;  // the digit in the left light margin; none for EAN-8
  } cases[] = {
      {u"4006381333931", 11, 7, 95, 22.85 / 0.33, 13, u"4"},
      {u"036000291452", 9, 9, 95, 22.85 / 0.33, 12, u"0"},  // a valid UPC-A, in its own layout
      {u"96385074", 7, 7, 67, 18.23 / 0.33, 8, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.code.begin(), c.code.end()));
    const Result<Drawing> d = DrawSymbol(Gs1(4), c.code);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->Unit, DrawingUnit::Module);
    EXPECT_EQ(d->DotsPerUnit, 4);
    EXPECT_DOUBLE_EQ(d->ModuleMm, 4 * 25.4 / 300);
    EXPECT_DOUBLE_EQ(d->Width, c.left + c.symbol + c.right);
    ASSERT_FALSE(d->Rects.empty());
    EXPECT_DOUBLE_EQ(d->Rects.front().Area.Left, c.left);
    EXPECT_DOUBLE_EQ(d->Rects.back().Area.Right, c.left + c.symbol);
    for (const FilledRect& r : d->Rects) {
      EXPECT_TRUE(r.Bar);
      EXPECT_EQ(r.Area.Left, std::floor(r.Area.Left));  // bars on the module grid
      EXPECT_EQ(r.Area.Right, std::floor(r.Area.Right));
      EXPECT_EQ(r.Area.Top, 0);
      // Ordinary bars at the nominal height, guards 5X further.
      const double drop = r.Area.Bottom - c.bars;
      EXPECT_TRUE(std::abs(drop) < 1e-9 || std::abs(drop - 5) < 1e-9) << r.Area.Bottom;
    }
    ASSERT_EQ(d->Glyphs.size(), c.glyphs);
    for (const GlyphRun& g : d->Glyphs) {
      EXPECT_EQ(g.Face, gfx::Typeface::OcrB);
      EXPECT_GE(g.Baseline, c.bars + 0.5);  // digits at least 0.5X below the bars
      const auto [inkLeft, inkRight] = InkOf(g);
      EXPECT_GE(inkLeft, 0);
      EXPECT_LE(inkRight, d->Width);
    }
    // The leading digit stands in the left light margin, clear of the start guard; EAN-8 has
    // none, every digit under the bars.
    const auto [inkLeft, inkRight] = InkOf(d->Glyphs.front());
    if (!c.leading.empty()) {
      EXPECT_LE(inkRight, c.left - 0.5);
      EXPECT_EQ(d->Glyphs.front().Text, c.leading);
    } else {
      EXPECT_GE(inkLeft, c.left);
    }
  }
}

TEST(DrawSymbol, MarksStandInTheLightMarginsWithoutWideningThePicture) {
  // EAN-13 marks only its right margin, whose left holds the leading digit; EAN-8 both.
  const struct {
    std::u16string code;
    bool leftMark;
  } cases[] = {{u"4006381333931", false}, {u"96385074", true}};
  for (const auto& [code, leftMark] : cases) {
    const Result<Drawing> plain = DrawSymbol(Gs1(3), code);
    const Result<Drawing> marked = DrawSymbol(Gs1(3, 300, true), code);
    ASSERT_TRUE(plain && marked);
    EXPECT_EQ(marked->Width, plain->Width);
    ASSERT_EQ(marked->Glyphs.size(), plain->Glyphs.size() + (leftMark ? 2 : 1));
    const GlyphRun& greater = marked->Glyphs[plain->Glyphs.size()];
    EXPECT_EQ(greater.Text, u">");
    const auto [left, right] = InkOf(greater);
    EXPECT_GE(left, marked->Rects.back().Area.Right + 0.5);  // after the end guard
    EXPECT_NEAR(right, marked->Width, 1e-9);                 // tip at the margin's outer edge
    if (leftMark) {
      EXPECT_EQ(marked->Glyphs.back().Text, u"<");
      EXPECT_NEAR(InkOf(marked->Glyphs.back()).first, 0, 1e-9);
    }
  }
}

TEST(DrawSymbol, RasterRoundsModulesToWholeDots) {
  const Result<Drawing> d = DrawSymbol(Gs1(4), u"4006381333931");
  ASSERT_TRUE(d);
  const gfx::Bitmap b = RasterizeDrawing(*d);
  EXPECT_EQ(b.Width(), 113 * 4);
  EXPECT_EQ(b.Height(), RasterHeight(*d));
  // Start guard: bar, space, bar of four dots each after 44 light dots.
  const int y = 10;
  for (int x = 0; x < 44; ++x) EXPECT_EQ(b.Pixel(x, y), gfx::kWhite) << x;
  for (int x = 44; x < 48; ++x) EXPECT_EQ(b.Pixel(x, y), gfx::kBlack) << x;
  for (int x = 48; x < 52; ++x) EXPECT_EQ(b.Pixel(x, y), gfx::kWhite) << x;
  for (int x = 52; x < 56; ++x) EXPECT_EQ(b.Pixel(x, y), gfx::kBlack) << x;
}

TEST(DrawSymbol, ScreenLayoutIsThePreviewsPicture) {
  // A file's resolution changes nothing of the screen layout's pixels: the command line's 300 dpi
  // picture is the preview's at the default sizes, whose caption the window shows.
  SymbolSettings s;
  s.Dpi = 300;
  const Result<Drawing> d = DrawSymbol(s, u"4006381333931");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Unit, DrawingUnit::Pixel);
  EXPECT_EQ(d->Dpi, 300);
  SymbolSettings preview;
  preview.BarHeight = 240;
  preview.ModuleWidth = 6;
  const Result<RenderedPicture> shown = RedrawBarcode(preview, u"4006381333931");
  ASSERT_TRUE(shown);
  EXPECT_TRUE(RasterizeDrawing(*d) == shown->Picture);
  EXPECT_EQ(shown->Caption, u"Dimensioni: 644x252");
}

// A two-colour picture is exactly the 24-bit one thresholded, dot for dot: the symbols of both
// layouts at several sizes, and a drawing whose glyphs overlap each other and a bar (a dot left
// grey by one glyph is blended again by the next before it is thresholded).
TEST(DrawSymbol, TwoColourPictureIsTheThresholdedPicture) {
  const auto same = [](const Drawing& d) {
    const gfx::Bitmap full = RasterizeDrawing(d);
    const gfx::MonoBitmap mono = RasterizeDrawingMono(d);
    ASSERT_EQ(mono.Width(), full.Width());
    ASSERT_EQ(mono.Height(), full.Height());
    int ink = 0, wrong = 0;
    for (int y = 0; y < full.Height(); ++y)
      for (int x = 0; x < full.Width(); ++x) {
        const gfx::Color c = full.Pixel(x, y);
        ink += mono.Ink(x, y);
        wrong += mono.Ink(x, y) != gfx::IsInk(c.r, c.g, c.b);
      }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(wrong, 0);
    // The bits after a row's last dot stay clear, as the files want them.
    if (const int rest = mono.Width() % 8; rest != 0) {
      for (int y = 0; y < mono.Height(); ++y) {
        EXPECT_EQ(mono.Row(y)[mono.Stride() - 1] & (0xFFu >> rest), 0u);
      }
    }
  };
  for (const std::u16string code : {u"4006381333931", u"96385074", u"9780306406157+12"})
    for (const int dots : {1, 3, 4})
      for (const SymbolLayout layout : {SymbolLayout::Screen, SymbolLayout::Gs1}) {
        SCOPED_TRACE(std::to_string(dots));
        SymbolSettings s = Gs1(dots, 300, true);
        s.Layout = layout;
        if (layout == SymbolLayout::Screen) s.BarHeight = 60;
        if (const Result<Drawing> d = DrawSymbol(s, code)) same(*d);
      }
  Drawing d;
  d.Width = 61;
  d.Height = 40;
  d.Rects.push_back({Box{20, 0, 23, 40}, true});
  for (const double x : {3.0, 6.5, 9.0, 17.25, 19.5}) {
    GlyphRun run;
    run.Size = 19;
    run.X = x;
    run.Baseline = 30;
    run.Text = u"8&0";
    d.Glyphs.push_back(run);
  }
  same(d);
}

TEST(DrawSymbol, NothingBelowOneDotAndRefusedSizesSayWhy) {
  const Result<Drawing> thin = DrawSymbol(Gs1(0), u"96385074");
  ASSERT_FALSE(thin);
  EXPECT_EQ(thin.error().message(), "il modulo è più stretto di un punto");
  EXPECT_NE(thin.error().kind(), ErrorKind::Size);
  SymbolSettings low = Gs1(2);
  low.BarHeight = 0;
  const Result<Drawing> flat = DrawSymbol(low, u"96385074");
  ASSERT_FALSE(flat);
  EXPECT_EQ(flat.error().message(), "altezza delle barre non valida");
  // The refusal names the size and the limit in pixels and in millimetres at the file's dpi.
  const Result<Drawing> huge = DrawSymbol(Gs1(1000), u"4006381333931");
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error().kind(), ErrorKind::Size);
  EXPECT_EQ(huge.error().message(),
            "Immagine troppo grande: 113000 x 78576 pixel, 9567,33 x 6652,77 mm a 300 dpi "
            "(massimo 32767 pixel per lato, 2774,27 mm)");
}

}  // namespace
}  // namespace codicebarre
