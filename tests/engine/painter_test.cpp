// Bars and digit boxes at the pixel positions the layout rules give, with the record values
// set directly (TextBand 30, GuardDrop 15, TextTop 210, BarBottom 240; module 6, height 240).
#include <gtest/gtest.h>

#include "engine/painter.h"
#include "engine/raster.h"
#include "engine/screen.h"
#include "engine/symbology.h"
#include "graphics/font.h"

namespace codicebarre {
namespace {

// Paints into a drawing of the picture's size; Paint() maps it to pixels.
struct Scene {
  explicit Scene(std::u16string code, int width)
      : context(EncodeCode(SymbologyOf(code), code)), drawing(NewImage(width, 252)) {
    context.BarHeight = 240;
    context.ModuleWidth = 6;
    context.TextBand = 30;
    context.GuardDrop = 15;
    context.TextTop = 210;
    context.BarBottom = 240;
    context.DigitFont = DigitBaseFont();
    context.DigitFont.Size = 36;
    context.OriginX =
        context.Kind != Symbology::Ean8 ? gfx::TextWidth(context.DigitFont, u"8") + 16 : 16;
  }
  PaintJob Job() { return PaintJob{context, drawing}; }
  void Paint() { bitmap = RasterizeDrawing(drawing); }

  TRenderContext context;
  Drawing drawing;
  gfx::Bitmap bitmap;
};

bool Black(const gfx::Bitmap& b, int x, int y) {
  return b.Pixel(x, y) == gfx::kBlack;
}
bool White(const gfx::Bitmap& b, int x, int y) {
  return b.Pixel(x, y) == gfx::kWhite;
}

// Columns x0..x1 are black from row 1 down to y1, and white just outside the bar's sides and top.
void ExpectBar(const gfx::Bitmap& b, int x0, int x1, int y1) {
  SCOPED_TRACE(testing::Message() << "bar " << x0 << ".." << x1 << " down to " << y1);
  for (int y = 1; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) ASSERT_TRUE(Black(b, x, y)) << x << "," << y;
  for (int x = x0; x <= x1; ++x) EXPECT_TRUE(White(b, x, 0));
  for (int y = 0; y < 200; ++y) {
    EXPECT_TRUE(White(b, x0 - 1, y)) << y;
    EXPECT_TRUE(White(b, x1 + 1, y)) << y;
  }
}

// The ink inside a digit box (below the bars) equals the character drawn alone at x.
void ExpectCharacter(const gfx::Bitmap& painted, const gfx::Rect& box, char16_t ch, int x) {
  gfx::Bitmap alone(painted.Width(), painted.Height());
  gfx::Font font = DigitBaseFont();
  font.Size = 36;
  gfx::DrawText(alone, font, x, box.top, std::u16string(1, ch), box);
  bool ink = false;
  for (int y = box.top + 2; y < box.bottom; ++y)
    for (int px = box.left; px < box.right; ++px) {
      ASSERT_EQ(painted.Pixel(px, y), alone.Pixel(px, y)) << px << "," << y;
      ink = ink || alone.Pixel(px, y) != gfx::kWhite;
    }
  EXPECT_TRUE(ink || ch == u' ');
}

int CentredX(int left, int right, char16_t ch) {
  gfx::Font font = DigitBaseFont();
  font.Size = 36;
  const int w = gfx::TextWidth(font, std::u16string(1, ch));
  return left + (right - left - w + 1) / 2;
}

TEST(PaintPattern, Ean8BarsAndDigitsWhereTheLayoutPutsThem) {
  Scene s(u"21000249", 434);
  PaintPattern(s.Job());
  s.Paint();
  const gfx::Bitmap& b = s.bitmap;
  ExpectBar(b, 16, 21, 226);    // module 1, start guard
  ExpectBar(b, 28, 33, 226);    // module 3
  ExpectBar(b, 46, 51, 211);    // module 6, an ordinary bar
  ExpectBar(b, 64, 75, 211);    // modules 9-10, one run of twelve columns
  ExpectBar(b, 208, 213, 226);  // centre guard
  ExpectBar(b, 220, 225, 226);
  ExpectBar(b, 232, 249, 211);  // modules 37-39: three additions of 6.0, 18 columns
  ExpectBar(b, 400, 405, 226);  // end guard
  ExpectBar(b, 412, 417, 226);
  // Guard bars stop at row 226, ordinary ones at 211.
  EXPECT_TRUE(White(b, 16, 227));
  EXPECT_TRUE(White(b, 208, 227));
  // Digit boxes: modules 3-10, 10-17, ..., 36-43, ... mapped with OriginX 16.
  const int lefts[] = {34, 76, 118, 160, 232, 274, 316, 358};
  for (int k = 0; k < 8; ++k) {
    const gfx::Rect box{lefts[k], 210, lefts[k] + 42, 240};
    SCOPED_TRACE(k);
    ExpectCharacter(b, box, s.context.Code[k], CentredX(box.left, box.right, s.context.Code[k]));
  }
  // The light modules after the end guard draw nothing.
  for (int y = 0; y < 252; ++y)
    for (int x = 418; x < 434; ++x) ASSERT_TRUE(White(b, x, y));
}

TEST(PaintPattern, Ean13LeadingDigitStandsLeftOfTheSymbol) {
  Scene s(u"8901234567890", 644);
  ASSERT_EQ(s.context.OriginX, 43);
  PaintPattern(s.Job());
  s.Paint();
  const gfx::Bitmap& b = s.bitmap;
  ExpectBar(b, 43, 48, 226);
  ExpectBar(b, 319, 324, 226);
  ExpectBar(b, 331, 336, 226);
  ExpectBar(b, 595, 600, 226);
  ExpectBar(b, 607, 612, 226);
  ExpectCharacter(b, {1, 210, 40, 240}, u'8', 7);  // 1 + (40 - 1 - 27 + 1) div 2
  ExpectCharacter(b, {343, 210, 385, 240}, u'5', CentredX(343, 385, u'5'));
}

TEST(PaintPattern, PaddedPositionsLeaveTheirBoxesBlank) {
  Scene s(u"123", 434);
  PaintPattern(s.Job());
  s.Paint();
  // Boxes of characters 4 to 8 hold spaces: below the guard bars nothing is drawn there.
  for (int y = 227; y < 252; ++y)
    for (int x = 160; x < 418; ++x) ASSERT_TRUE(White(s.bitmap, x, y)) << x << "," << y;
}

TEST(PaintDigit, ACharacterWiderThanItsBoxStartsOnePixelLeftAndIsClipped) {
  Scene s(u"21000249", 434);
  const int w = gfx::TextWidth(s.context.DigitFont, u"8");
  const int left = 100;
  const int right = left + w - 4;  // right - left - w + 1 == -3
  PaintDigit(s.Job(), left, right, u'8');
  s.Paint();
  ExpectCharacter(s.bitmap, {left, 210, right, 240}, u'8', left - 1);
  for (int y = 0; y < 252; ++y) EXPECT_TRUE(White(s.bitmap, right, y));
}

TEST(PaintPattern, AnUnexpectedPatternCharacterCountsAsLightAndTheWalkEnds) {
  Scene s(u"21000249", 434);
  s.context.Pattern.Assign("1x1");
  PaintPattern(s.Job());
  s.Paint();
  ExpectBar(s.bitmap, 16, 21, 226);
  ExpectBar(s.bitmap, 28, 33, 226);
}

}  // namespace
}  // namespace codicebarre
