// Bars and digit boxes of the preview's picture at the pixel positions the layout rules give. At
// the preview's first sizes (bars 240, module 6) the digit font stays at 36 points, where "8" is
// 27 pixels wide and its cell 55 high: TextBand 57, so TextTop 183, ordinary bars end at row 184
// and guard bars GuardDrop 28 further, at row 212.
#include <gtest/gtest.h>

#include "engine/painter.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "engine/symbol.h"
#include "graphics/font.h"

namespace codicebarre {
namespace {

constexpr int kTextTop = 183;
constexpr int kOrdinaryEnd = 184;
constexpr int kGuardEnd = 212;

// The preview's picture of the code: bars 240 pixels, the given module.
gfx::Bitmap Picture(const std::u16string& code, double module = 6) {
  SymbolSettings s;
  s.BarHeight = 240;
  s.ModuleWidth = module;
  const Result<RenderedPicture> shown = RedrawBarcode(s, code);
  EXPECT_TRUE(shown);
  return shown ? shown->Picture : gfx::Bitmap();
}

bool Black(const gfx::Bitmap& b, int x, int y) {
  return b.Pixel(x, y) == gfx::kBlack;
}
bool White(const gfx::Bitmap& b, int x, int y) {
  return b.Pixel(x, y) == gfx::kWhite;
}

// Columns x0..x1 are black from row 1 down to y1, and white just outside the bar's top, and
// outside its sides above the digit band (from row textTop on, digits may stand beside it).
void ExpectBar(const gfx::Bitmap& b, int x0, int x1, int y1, int textTop = kTextTop) {
  SCOPED_TRACE(testing::Message() << "bar " << x0 << ".." << x1 << " down to " << y1);
  for (int y = 1; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ASSERT_TRUE(Black(b, x, y)) << x << "," << y;
  for (int x = x0; x <= x1; ++x) EXPECT_TRUE(White(b, x, 0));
  for (int y = 0; y < textTop; ++y) {
    EXPECT_TRUE(White(b, x0 - 1, y)) << y;
    EXPECT_TRUE(White(b, x1 + 1, y)) << y;
  }
}

gfx::Font DigitFont36() {
  gfx::Font font = DigitBaseFont();
  font.Size = 36;
  return font;
}

// The ink inside a digit box (below the bars) equals the character drawn alone at x.
void ExpectCharacter(const gfx::Bitmap& painted, const gfx::Rect& box, char16_t ch, int x) {
  gfx::Bitmap alone(painted.Width(), painted.Height());
  gfx::DrawText(alone, DigitFont36(), x, box.top, std::u16string(1, ch), box);
  bool ink = false;
  for (int y = box.top + 2; y < box.bottom; ++y)
    for (int px = box.left; px < box.right; ++px) {
      ASSERT_EQ(painted.Pixel(px, y), alone.Pixel(px, y)) << px << "," << y;
      ink = ink || alone.Pixel(px, y) != gfx::kWhite;
    }
  EXPECT_TRUE(ink || ch == u' ');
}

int CentredX(int left, int right, char16_t ch) {
  const int w = gfx::TextWidth(DigitFont36(), std::u16string(1, ch));
  return left + (right - left - w + 1) / 2;
}

TEST(PaintPattern, Ean8BarsAndDigitsWhereTheLayoutPutsThem) {
  const std::u16string code = u"21000249";
  const gfx::Bitmap b = Picture(code);
  ASSERT_EQ(b.Width(), 434);
  ExpectBar(b, 16, 21, kGuardEnd);     // module 1, start guard
  ExpectBar(b, 28, 33, kGuardEnd);     // module 3
  ExpectBar(b, 46, 51, kOrdinaryEnd);  // module 6, an ordinary bar
  ExpectBar(b, 64, 75, kOrdinaryEnd);  // modules 9-10, one run of twelve columns
  ExpectBar(b, 208, 213, kGuardEnd);   // centre guard
  ExpectBar(b, 220, 225, kGuardEnd);
  ExpectBar(b, 232, 249, kOrdinaryEnd);  // modules 37-39: three additions of 6.0, 18 columns
  ExpectBar(b, 400, 405, kGuardEnd);     // end guard
  ExpectBar(b, 412, 417, kGuardEnd);
  // Guard bars stop at row 212.
  EXPECT_TRUE(White(b, 16, kGuardEnd + 1));
  EXPECT_TRUE(White(b, 208, kGuardEnd + 1));
  // Digit boxes: modules 3-10, 10-17, ..., 36-43, ... mapped with OriginX 16.
  const int lefts[] = {34, 76, 118, 160, 232, 274, 316, 358};
  for (int k = 0; k < 8; ++k) {
    const gfx::Rect box{lefts[k], kTextTop, lefts[k] + 42, 240};
    SCOPED_TRACE(k);
    ExpectCharacter(b, box, code[k], CentredX(box.left, box.right, code[k]));
  }
  // The light modules after the end guard draw nothing.
  for (int y = 0; y < 252; ++y)
    for (int x = 418; x < 434; ++x) ASSERT_TRUE(White(b, x, y));
}

TEST(PaintPattern, Ean13LeadingDigitStandsLeftOfTheSymbol) {
  // OriginX 43: the width of "8" and the 16-pixel margin.
  const gfx::Bitmap b = Picture(u"8901234567890");
  ASSERT_EQ(b.Width(), 644);
  ExpectBar(b, 43, 48, kGuardEnd);
  for (int y = 0; y < 252; ++y) ASSERT_TRUE(White(b, 42, y)) << y;
  ExpectBar(b, 319, 324, kGuardEnd);
  ExpectBar(b, 331, 336, kGuardEnd);
  ExpectBar(b, 595, 600, kGuardEnd);
  ExpectBar(b, 607, 612, kGuardEnd);
  ExpectCharacter(b, {1, kTextTop, 40, 240}, u'8', 7);  // 1 + (40 - 1 - 27 + 1) div 2
  ExpectCharacter(b, {343, kTextTop, 385, 240}, u'5', CentredX(343, 385, u'5'));
}

TEST(PaintPattern, PaddedPositionsLeaveTheirBoxesBlank) {
  const gfx::Bitmap b = Picture(u"123");
  // Boxes of characters 4 to 8 hold spaces: below the guard bars nothing is drawn there.
  for (int y = kGuardEnd + 1; y < 252; ++y)
    for (int x = 160; x < 418; ++x) ASSERT_TRUE(White(b, x, y)) << x << "," << y;
}

TEST(PaintDigit, ACharacterWiderThanItsBoxStartsOnePixelLeftAndIsClipped) {
  // A module of 41/7 pixels keeps the 36-point font and makes the first box 34..75, 41 pixels
  // wide; "W" is 45: 41 - 45 + 1 == -3, halved toward zero.
  ASSERT_EQ(gfx::TextWidth(DigitFont36(), u"W"), 45);
  const gfx::Bitmap b = Picture(u"W1000249", 41.0 / 7);
  const int left = 34;
  const int right = 75;
  ExpectCharacter(b, {left, kTextTop, right, 240}, u'W', left - 1);
  for (int y = 0; y < 252; ++y) EXPECT_TRUE(White(b, right, y)) << y;
}

TEST(PaintPattern, AnUnexpectedPatternCharacterCountsAsLightAndTheWalkEnds) {
  // The encoder writes nothing but 0 and 1, so only a record handed to the painter directly can
  // hold another character; its bars are the start guard's of the real symbol.
  const std::u16string code = u"21000249";
  SymbolSettings s;
  const Result<Drawing> real = DrawSymbol(s, code);
  ASSERT_TRUE(real);
  ASSERT_GE(real->Rects.size(), 2u);
  TRenderContext context = EncodeCode(SymbologyOf(code), code);
  context.BarHeight = kDefaultBarHeight;
  context.ModuleWidth = kDefaultModuleWidth;
  PrepareLayout(context);
  context.Pattern.Assign("1x1");
  Drawing drawing = NewImage(434, 252);
  PaintPattern(PaintJob{context, drawing});
  ASSERT_EQ(drawing.Rects.size(), 2u);
  EXPECT_EQ(drawing.Rects[0], real->Rects[0]);
  EXPECT_EQ(drawing.Rects[1], real->Rects[1]);
  EXPECT_TRUE(drawing.Glyphs.empty());
}

}  // namespace
}  // namespace codicebarre
