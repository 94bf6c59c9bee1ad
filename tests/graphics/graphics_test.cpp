// The drawing layer: font metrics of the built-in face, rectangle coverage.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "graphics/bitmap.h"
#include "graphics/font.h"

namespace codicebarre::gfx {
namespace {

namespace fs = std::filesystem;

// Sizes convert to pixels at 4/3, as points do at 96 dpi: 36 gives 48, 6 gives 8 and 9 gives 12.
// All three come out whole, so no case here depends on how PixelSize rounds.
TEST(Font, MetricsOfTheBuiltInFaceMatchArial) {
  Font f;
  f.Size = 36;
  EXPECT_EQ(f.PixelSize(), 48);
  EXPECT_EQ(TextWidth(f, u"8"), 27);
  EXPECT_EQ(TextHeight(f), 55);
  EXPECT_EQ(TextWidth(f, u"88"), 54);  // advances add up
  EXPECT_EQ(TextWidth(f, u""), 0);
  f.Size = 6;
  EXPECT_EQ(f.PixelSize(), 8);
  f.Size = 9;
  EXPECT_EQ(f.PixelSize(), 12);
}

TEST(Font, DrawsInkOnlyInsideTheClipBox) {
  Bitmap b(60, 60);
  Font f;
  f.Size = 36;
  // The text starts at (5, 0) with an advance of 27 and a height of 55, so its cell spans columns
  // 5 to 31 and rows 0 to 54 and overhangs the clip on all four sides.
  const Rect clip{10, 5, 30, 40};
  DrawText(b, f, 5, 0, u"8", clip);
  bool ink = false;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      const bool inside = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
      if (!inside) {
        ASSERT_EQ(b.Pixel(x, y), kWhite) << x << "," << y;
      }
      // Without this flag a DrawText that drew nothing would pass the test.
      ink = ink || b.Pixel(x, y) != kWhite;
    }
  EXPECT_TRUE(ink);
}

// The outline, scaled to the pixel size, covers what the rasterizer inks: the same glyph for a
// vector output as for a bitmap.
TEST(Font, OutlineBoundsMatchTheRenderedGlyph) {
  Font f;
  f.Pixels = 200;
  for (char16_t c : {u'8', u'1', u'0'}) {
    const GlyphOutline outline = OutlineOf(Typeface::Sans, c);
    ASSERT_FALSE(outline.Path.empty());
    EXPECT_EQ(outline.Path.front().kind, PathStep::MoveTo);
    double left = 1e9, right = -1e9, top = 1e9, bottom = -1e9;
    for (const PathStep& step : outline.Path) {
      // The end point is stored last, after two control points for a cubic and one for a
      // quadratic. Control points can lie off the curve, so they are left out of the bounds.
      const int n = step.kind == PathStep::CubicTo ? 3 : step.kind == PathStep::QuadTo ? 2 : 1;
      // The end point of every step lies on the outline.
      left = std::min(left, step.x[n - 1]);
      right = std::max(right, step.x[n - 1]);
      top = std::min(top, step.y[n - 1]);
      bottom = std::max(bottom, step.y[n - 1]);
    }
    Bitmap b(300, 300);
    const int x = 50, y = 20;
    DrawText(b, f, x, y, std::u16string(1, c), {0, 0, 300, 300});
    // The bounds start inverted, so the first dark pixel sets all four. If nothing is inked they
    // stay that way and the comparisons below fail.
    int inkLeft = 300, inkRight = -1, inkTop = 300, inkBottom = -1;
    for (int py = 0; py < 300; ++py)
      for (int px = 0; px < 300; ++px)
        if (b.Pixel(px, py).r < 128) {
          inkLeft = std::min(inkLeft, px);
          inkRight = std::max(inkRight, px);
          inkTop = std::min(inkTop, py);
          inkBottom = std::max(inkBottom, py);
        }
    // DrawText takes the top of the line, while outline coordinates are fractions of the pixel
    // size measured from the baseline, with y growing downwards. The ascent bridges the two.
    const double baseline = y + TextAscent(f);
    SCOPED_TRACE(static_cast<char>(c));
    EXPECT_NEAR(x + left * 200, inkLeft, 3);
    // inkRight is the last inked column itself; its outer edge, which the outline describes, is
    // one further.
    EXPECT_NEAR(x + right * 200, inkRight + 1, 3);
    EXPECT_NEAR(baseline + top * 200, inkTop, 3);
    EXPECT_NEAR(baseline + bottom * 200, inkBottom + 1, 3);
    EXPECT_NEAR(outline.Advance * 200, TextWidth(f, std::u16string(1, c)), 2);
  }
}

// The built-in OCR-B is Debian's fonts-ocr-b file unchanged, and FreeType reads its CFF outlines.
// The OCR-B ink boxes known in advance are FreeType's, to the last bit.
TEST(Font, KnownInkBoxesAreTheOutlinesBounds) {
  ASSERT_GE(CharactersWithKnownInk().size(), 12u);
  for (const char32_t c : CharactersWithKnownInk()) {
    const OutlineBounds known = InkBoundsOf(Typeface::OcrB, c);
    const OutlineBounds loaded = BoundsOf(OutlineOf(Typeface::OcrB, c));
    EXPECT_FALSE(known.Empty);
    EXPECT_EQ(known.Empty, loaded.Empty);
    EXPECT_EQ(known.Left, loaded.Left) << static_cast<char>(c);
    EXPECT_EQ(known.Right, loaded.Right) << static_cast<char>(c);
    EXPECT_EQ(known.Top, loaded.Top) << static_cast<char>(c);
    EXPECT_EQ(known.Bottom, loaded.Bottom) << static_cast<char>(c);
  }
}

// The built-in OCR-B is Debian's fonts-ocr-b file unchanged, and FreeType reads its CFF outlines.
TEST(Font, BuiltInOcrBIsDebiansAndReadable) {
  const fs::path debian = "/usr/share/fonts/opentype/ocr-b/OCRB.otf";
  const fs::path ours = fs::path(CODICEBARRE_SOURCE_DIR) / "graphics/fonts/OCRB.otf";
  // A file that cannot be opened reads as an empty string, so two absent files would compare
  // equal; the existence check below rules that out.
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  ASSERT_TRUE(fs::exists(debian)) << "fonts-ocr-b not installed";
  EXPECT_EQ(slurp(ours), slurp(debian));
  Font f;
  f.Face = Typeface::OcrB;
  f.Pixels = 100;
  // A monospaced face: every digit and the light-margin indicators advance alike.
  const int advance = TextWidth(f, u"0");
  // This floor keeps the loop below meaningful: widths that were all 0 would also be equal.
  EXPECT_GT(advance, 50);
  for (char16_t c : std::u16string(u"123456789<>"))
    EXPECT_EQ(TextWidth(f, std::u16string(1, c)), advance);
  EXPECT_FALSE(OutlineOf(Typeface::OcrB, U'8').Path.empty());
  Bitmap b(100, 150);
  DrawText(b, f, 10, 10, u"8", {0, 0, 100, 150});
  EXPECT_FALSE(b == Bitmap(100, 150));
}

// A two-colour picture's text is the thresholded colour picture's, dot for dot, whether a glyph
// is stamped a word a row (the dots under it white or black) or blended (grey dots under it: text
// drawn over text, over a grey rectangle, a glyph cut by the clip or by the picture's edge), and
// again after Clear.
TEST(MonoBitmap, StampedAndBlendedTextIsTheThresholdedText) {
  Font f;
  f.Face = Typeface::OcrB;
  Bitmap full(203, 61);
  MonoBitmap mono(203, 61);
  const auto paint = [&](auto& picture) {
    picture.FillRect(150, 0, 170, 60, Color{150, 150, 150});  // grey under the last glyphs
    picture.FillRect(20, 50, 180, 52, kBlack);
    for (const int px : {11, 17, 30}) {
      f.Pixels = px;
      const Rect all{0, 0, 203, 61};
      DrawText(picture, f, 3, 2, u"5901234123457", all);
      DrawText(picture, f, 4, 3, u"5901234123457", all);  // over the same text, a dot apart
      DrawText(picture, f, 2, 30, u"0123456789>", Rect{0, 0, 120, 61});  // cut by the clip
      DrawText(picture, f, 190, 40, u"88", all);                         // cut by the edge
    }
  };
  paint(full);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after Clear" : "new");
    if (pass) {
      mono.Clear();
      EXPECT_FALSE(mono.Ink(100, 51));
    }
    paint(mono);
    int ink = 0, wrong = 0;
    for (int y = 0; y < full.Height(); ++y)
      for (int x = 0; x < full.Width(); ++x) {
        const Color c = full.Pixel(x, y);
        ink += mono.Ink(x, y);
        wrong += mono.Ink(x, y) != IsInk(c.r, c.g, c.b);
      }
    EXPECT_GT(ink, 1000);
    EXPECT_EQ(wrong, 0);
    for (int y = 0; y < mono.Height(); ++y)
      EXPECT_EQ(mono.Row(y)[mono.Stride() - 1] & 0x1Fu, 0u);  // after the last dot: clear
  }
}

TEST(Bitmap, FillRectCoversBothCornersInclusiveAndClipsFarOnes) {
  Bitmap b(20, 20);
  // Columns 3 to 8 and rows 4 to 10 are filled, 6 by 7 pixels.
  b.FillRect(8, 10, 3, 4, kBlack);  // corners in either order
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const bool inside = x >= 3 && x <= 8 && y >= 4 && y <= 10;
      ASSERT_EQ(b.Pixel(x, y), inside ? kBlack : kWhite) << x << "," << y;
    }
  // The width of this rectangle does not fit in an int, so the fill has to cut the corners to the
  // bitmap before it computes a size or loops.
  b.FillRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, kBlack);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(b.Pixel(x, y), kBlack);
}

}  // namespace
}  // namespace codicebarre::gfx
