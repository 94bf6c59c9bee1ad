// Picture sizes, captions, the digit-font fit and the pixel mapping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/screen.h"
#include "engine/symbol.h"
#include "graphics/font.h"

namespace codicebarre {
namespace {

SymbolSettings Settings(std::int32_t height, double module) {
  SymbolSettings s;
  s.BarHeight = height;
  s.ModuleWidth = module;
  return s;
}

Result<RenderedPicture> Draw(std::int32_t height, double module, const std::u16string& code) {
  return RedrawBarcode(Settings(height, module), code);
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
    const Result<RenderedPicture> r = Draw(c.height, c.module, c.code);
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
      {240, 1000,
       "Immagine troppo grande: 67032 x 252 pixel, 17735,55 x 66,67 mm a 96 dpi (massimo 32767 "
       "pixel per lato, 8669,60 mm)"},
      {40000, 6,
       "Immagine troppo grande: 434 x 40012 pixel, 114,83 x 10586,51 mm a 96 dpi (massimo 32767 "
       "pixel per lato, 8669,60 mm)"},
      {std::numeric_limits<std::int32_t>::max(), 6, nullptr},
      {240, 1e300, nullptr},
      {240, std::numeric_limits<double>::infinity(), nullptr},
      {30000, 300,
       "Immagine troppo grande: 20132 x 30012 pixel, 5326,59 x 7940,68 mm a 96 dpi (massimo "
       "100000000 pixel in tutto)"},
  };
  for (const auto& c : cases) {
    const Result<RenderedPicture> r = Draw(c.height, c.module, u"21000249");
    ASSERT_FALSE(r) << "accepted " << c.height << " x " << c.module;
    EXPECT_EQ(r.error().kind(), ErrorKind::Size) << c.height << " x " << c.module;
    if (c.message) {
      EXPECT_EQ(r.error().message(), c.message);
    }
  }
}

TEST(RedrawBarcode, LargestAcceptedSideDraws) {
  // Not whole, but the width rounds to the limit.
  const Result<RenderedPicture> r = Draw(240, (32767.0 - 32) / 67, u"21000249");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->Picture.Width(), 32767);
}

// The layout as the drawing shows it: the digits' font size in points, the digit band's rows and
// where the bars end.
struct SeenLayout {
  gfx::Font font;  // the digits' font, at the size drawn
  int textTop;     // top row of the digit boxes
  int barBottom;   // bottom row of the digit boxes
  int textBand;    // rows between the bars' bottom and the box bottom: BarHeight - TextTop
  int guardDrop;   // rows the guard bars reach below the ordinary ones
  int originX;     // the first bar's left column
};

SeenLayout LayoutOf(const Drawing& d, std::int32_t height) {
  SeenLayout seen{};
  EXPECT_FALSE(d.Glyphs.empty());
  EXPECT_FALSE(d.Rects.empty());
  if (d.Glyphs.empty() || d.Rects.empty()) return seen;
  const GlyphRun& digit = d.Glyphs.back();
  seen.font = DigitBaseFont();
  for (int points = 6; points <= 36; ++points) {
    seen.font.Size = points;
    if (seen.font.PixelSize() == digit.Size) break;
  }
  EXPECT_EQ(seen.font.PixelSize(), digit.Size);
  seen.textTop = static_cast<int>(digit.Clip->Top);
  seen.barBottom = static_cast<int>(digit.Clip->Bottom);
  double ordinary = 1e9, guard = 0;
  for (const FilledRect& r : d.Rects) {
    EXPECT_EQ(r.Area.Top, 1);
    ordinary = std::min(ordinary, r.Area.Bottom);
    guard = std::max(guard, r.Area.Bottom);
  }
  // An ordinary bar covers rows 1 to BarHeight - TextBand + 1.
  seen.textBand = height - static_cast<int>(ordinary - 2);
  seen.guardDrop = static_cast<int>(guard - ordinary);
  seen.originX = static_cast<int>(d.Rects.front().Area.Left);
  return seen;
}

TEST(RedrawBarcode, FitsTheDigitFontToFiveModules) {
  // Liberation Sans, like Arial: "8" is 27 px wide and the cell 55 px high at 36 pt.
  const struct {
    std::u16string code;
    int originX;  // EAN-13: the leading digit's room, "8" and the margin
  } cases[] = {{u"21000249", 16}, {u"4006381333931", 43}};
  for (const auto& [code, originX] : cases) {
    SCOPED_TRACE(std::string(code.begin(), code.end()));
    const Result<Drawing> d = DrawSymbol(Settings(240, 6), code);
    ASSERT_TRUE(d);
    const SeenLayout seen = LayoutOf(*d, 240);
    EXPECT_EQ(seen.font.Size, 36);
    EXPECT_EQ(gfx::TextWidth(seen.font, u"8"), 27);
    EXPECT_EQ(seen.textBand, 57);
    EXPECT_EQ(seen.guardDrop, 28);
    EXPECT_EQ(seen.textTop, 240 - 57);
    EXPECT_EQ(seen.barBottom, 240);
    EXPECT_EQ(seen.originX, originX);
  }
}

TEST(RedrawBarcode, ShrinksTheFontUntilEightFitsButNotBelowSixPoints) {
  for (double module : {1.0, 2.0, 3.0, 4.0}) {
    SCOPED_TRACE(module);
    const Result<Drawing> d = DrawSymbol(Settings(100, module), u"21000249");
    ASSERT_TRUE(d);
    const SeenLayout seen = LayoutOf(*d, 100);
    const int target = static_cast<int>(std::nearbyint(5 * module));
    const int size = seen.font.Size;
    const int width = gfx::TextWidth(seen.font, u"8");
    ASSERT_GE(size, 6);
    if (size > 6) {
      EXPECT_LE(width, target);
    }
    // The size one point larger would not have fitted.
    if (size < 36) {
      gfx::Font larger = seen.font;
      larger.Size = size + 1;
      EXPECT_GT(gfx::TextWidth(larger, u"8"), target);
    }
    EXPECT_EQ(seen.textBand, gfx::TextHeight(seen.font) + 2);
    EXPECT_EQ(seen.textTop, 100 - seen.textBand);
    EXPECT_EQ(seen.guardDrop, seen.textBand / 2);
  }
}

TEST(RedrawBarcode, BarEdgesRoundHalfToEvenAfterTheOrigin) {
  // Module 2.5: the start guard's bar spans symbol x 0 to 2.5 and its second bar 5 to 7.5, so
  // their edges land on 16, 18.5 -> 18, 21 and 23.5 -> 24; the bars start at row 1.
  const Result<RenderedPicture> r = Draw(240, 2.5, u"21000249");
  ASSERT_TRUE(r);
  const gfx::Bitmap& b = r->Picture;
  const int y = 100;
  EXPECT_EQ(b.Pixel(15, y), gfx::kWhite);
  EXPECT_EQ(b.Pixel(16, y), gfx::kBlack);
  EXPECT_EQ(b.Pixel(17, y), gfx::kBlack);
  EXPECT_EQ(b.Pixel(18, y), gfx::kWhite);
  EXPECT_EQ(b.Pixel(20, y), gfx::kWhite);
  for (int x = 21; x <= 23; ++x) EXPECT_EQ(b.Pixel(x, y), gfx::kBlack) << x;
  EXPECT_EQ(b.Pixel(24, y), gfx::kWhite);
  EXPECT_EQ(b.Pixel(16, 0), gfx::kWhite);
  EXPECT_EQ(b.Pixel(16, 1), gfx::kBlack);
}

TEST(RedrawBarcode, SameInputGivesTheSameBytes) {
  const Result<RenderedPicture> a = Draw(240, 6, u"5901234123457");
  const Result<RenderedPicture> b = Draw(240, 6, u"5901234123457");
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->Picture == b->Picture);
}

TEST(RedrawBarcode, AnyTextRendersWithoutACrash) {
  std::u16string surrogates = u"12";
  surrogates += char16_t(0xD800);  // unpaired high
  surrogates += u"34";
  surrogates += char16_t(0xDC00);  // unpaired low
  surrogates += u"5678\xFFFF";
  // Nine UTF-16 units or more are drawn as EAN-13 (644 pixels), fewer as EAN-8 (434).
  const struct {
    std::u16string text;
    int width;
  } cases[] = {{u"", 434},
               {u"abcdefgh", 434},
               {std::u16string(10000, u'9'), 644},
               {surrogates, 644},  // eleven units
               {std::u16string(13, u'\0'), 644},
               {u"\U0001F600\U0001F600\U0001F600", 434}};  // six units
  for (const auto& c : cases) {
    const Result<RenderedPicture> r = Draw(240, 6, c.text);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Picture.Width(), c.width);
  }
}

}  // namespace
}  // namespace codicebarre
