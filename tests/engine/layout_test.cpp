// Picture sizes, captions, the digit-font fit and the pixel mapping.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "engine/screen.h"
#include "engine/symbol.h"
#include "graphics/font.h"

namespace codicebarre {
namespace {

SymbolSettings Settings(std::int32_t height, double module, const std::u16string& code) {
  SymbolSettings s;
  s.Kind = SymbologyOf(code);
  s.BarHeight = height;
  s.ModuleWidth = module;
  return s;
}

std::optional<RenderedPicture> Draw(std::int32_t height, double module,
                                    const std::u16string& code) {
  return RedrawBarcode(Settings(height, module, code), code);
}

TEST(RedrawBarcode, SizesThePictureFromSettingsAndCodeLength) {
  struct Case {
    std::int32_t height;
    double module;
    std::u16string code;
    int width, heightPx;
  } cases[] = {
      {240, 6, u"21000249", 434, 252},       // the preview's first picture
      {240, 6, u"1234567890128", 644, 252},  // EAN-13
      {240, 6, u"012345678905", 644, 252},   // UPC-A
      {240, 6, u"123456789", 644, 252},      // nine characters already take EAN-13
      {240, 6, u"", 434, 252},               // empty: EAN-8
      {31, 2, u"12345678", 166, 43},
      {100, 1, u"12345678", 99, 112},
      {240, 10, u"1234567890128", 1052, 252},
  };
  for (const Case& c : cases) {
    const std::optional<RenderedPicture> r = Draw(c.height, c.module, c.code);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Picture.Width(), c.width);
    EXPECT_EQ(r->Picture.Height(), c.heightPx);
    const std::string caption =
        "Dimensioni: " + std::to_string(c.width) + "x" + std::to_string(c.heightPx);
    EXPECT_EQ(r->Caption, std::u16string(caption.begin(), caption.end()));
  }
}

TEST(RedrawBarcode, SettingsThatDrawNothingGiveNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    std::int32_t height;
    double module;
  } cases[] = {{30, 6}, {0, 6}, {-240, 6}, {240, 0}, {240, -1}, {240, nan}};
  for (const auto& c : cases) {
    EXPECT_FALSE(Draw(c.height, c.module, u"21000249")) << c.height << " " << c.module;
  }
}

TEST(RedrawBarcode, RefusesHugeSizesBeforeAllocating) {
  const struct {
    std::int32_t height;
    double module;
    const char* message;
  } cases[] = {
      {240, 1000, "Immagine troppo grande: 67032 x 252 pixel (massimo 32767 per lato)"},
      {40000, 6, "Immagine troppo grande: 434 x 40012 pixel (massimo 32767 per lato)"},
      {std::numeric_limits<std::int32_t>::max(), 6, nullptr},
      {240, 1e300, nullptr},
      {240, std::numeric_limits<double>::infinity(), nullptr},
      {30000, 300,
       "Immagine troppo grande: 20132 x 30012 pixel (massimo 100000000 pixel in tutto)"},
  };
  for (const auto& c : cases) {
    try {
      (void)Draw(c.height, c.module, u"21000249");
      ADD_FAILURE() << "accepted " << c.height << " x " << c.module;
    } catch (const ImageSizeError& e) {
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

TEST(RedrawBarcode, LargestAcceptedSideDraws) {
  // Not whole, but the width rounds to the limit.
  const std::optional<RenderedPicture> r = Draw(240, (32767.0 - 32) / 67, u"21000249");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Picture.Width(), 32767);
}

TEST(PrepareLayout, FitsTheDigitFontToFiveModules) {
  // Liberation Sans, like Arial: "8" is 27 px wide and the cell 55 px high at 36 pt.
  for (bool ean13 : {false, true}) {
    TRenderContext c;
    c.Kind = ean13 ? Symbology::Ean13 : Symbology::Ean8;
    c.BarHeight = 240;
    c.ModuleWidth = 6;
    PrepareLayout(c);
    EXPECT_EQ(c.DigitFont.Size, 36);
    EXPECT_EQ(gfx::TextWidth(c.DigitFont, u"8"), 27);
    EXPECT_EQ(c.TextBand, 57);
    EXPECT_EQ(c.GuardDrop, 28);
    EXPECT_EQ(c.TextTop, 240 - 57);
    EXPECT_EQ(c.BarBottom, 240);
    EXPECT_EQ(c.OriginX, ean13 ? 43 : 16);
  }
}

TEST(PrepareLayout, ShrinksTheFontUntilEightFitsButNotBelowSixPoints) {
  for (double module : {1.0, 2.0, 3.0, 4.0}) {
    TRenderContext c;
    c.BarHeight = 100;
    c.ModuleWidth = module;
    PrepareLayout(c);
    const int target = static_cast<int>(std::nearbyint(5 * module));
    const int size = c.DigitFont.Size;
    const int width = gfx::TextWidth(c.DigitFont, u"8");
    ASSERT_GE(size, 6);
    if (size > 6) {
      EXPECT_LE(width, target) << module;
    }
    // The size one point larger would not have fitted.
    if (size < 36) {
      gfx::Font larger = c.DigitFont;
      larger.Size = size + 1;
      EXPECT_GT(gfx::TextWidth(larger, u"8"), target) << module;
    }
    EXPECT_EQ(c.TextBand, gfx::TextHeight(c.DigitFont) + 2);
    EXPECT_EQ(c.GuardDrop, c.TextBand / 2);
  }
}

TEST(MapXY, RoundHalfToEvenAfterAddingTheOrigin) {
  TRenderContext s;
  s.OriginX = 16;
  EXPECT_EQ(MapX(s, 0), 16);
  EXPECT_EQ(MapX(s, 6), 22);
  EXPECT_EQ(MapX(s, 2.5), 18);
  EXPECT_EQ(MapX(s, 3.5), 20);
  EXPECT_EQ(MapY(s, 0), 1);
  EXPECT_EQ(MapY(s, 184), 185);
}

TEST(RedrawBarcode, SameInputGivesTheSameBytes) {
  const std::optional<RenderedPicture> a = Draw(240, 6, u"5901234123457");
  const std::optional<RenderedPicture> b = Draw(240, 6, u"5901234123457");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->Picture == b->Picture);
}

TEST(RedrawBarcode, AnyTextRendersWithoutACrash) {
  std::u16string surrogates = u"12";
  surrogates += char16_t(0xD800);  // unpaired high
  surrogates += u"34";
  surrogates += char16_t(0xDC00);  // unpaired low
  surrogates += u"5678\xFFFF";
  const std::u16string texts[] = {u"",
                                  u"abcdefgh",
                                  std::u16string(10000, u'9'),
                                  surrogates,
                                  std::u16string(13, u'\0'),
                                  u"\U0001F600\U0001F600\U0001F600"};
  for (const std::u16string& t : texts) {
    const std::optional<RenderedPicture> r = Draw(240, 6, t);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Picture.Width(), t.size() > 8 ? 644 : 434);
  }
}

}  // namespace
}  // namespace codicebarre
