// The rest of the EAN/UPC family: UPC-E and its suppression rules, the EAN-2 and EAN-5 add-ons,
// ISBN, ISSN and ISMN. Patterns are compared with zint's as a black-box oracle, and every symbol
// drawn is read by zxing-cpp and zbarimg, which must name the symbology it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/check_digit.h"
#include "engine/raster.h"
#include "engine/symbol.h"
#include "engine/upc_e.h"
#include "graphics/font.h"
#include "output/file.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;

std::string U8(std::u16string_view s) {
  return ToUtf8(s);
}

TEST(UpcE, TheFourSuppressionRulesBothWays) {
  struct Case {
    const char16_t* upcA;
    const char16_t* upcE;  // nullptr: not suppressible
    const char* why;
  } cases[] = {
      {u"012000003455", u"01234505", "manufacturer ending 000-200, product up to 999"},
      {u"012300000451", u"01234531", "manufacturer ending 300-900, product up to 99"},
      {u"012340000053", u"01234543", "manufacturer ending 0, product up to 9"},
      {u"012345000058", u"01234558", "product 5 to 9"},
      {u"012345000096", u"01234596", "product 9"},
      {u"100100000143", u"10001413", "number system 1"},
      {u"123456000001", nullptr, "product 0 with a manufacturer ending in 6"},
      {u"012345000041", nullptr, "product 4 needs a manufacturer ending in 0"},
      {u"012000010005", nullptr, "product 1000 is too large for rule 1"},
      {u"512000003455", nullptr, "number system 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string why;
    const std::optional<std::u16string> e = SuppressUpcA(c.upcA, &why);
    if (!c.upcE) {
      EXPECT_FALSE(e);
      EXPECT_FALSE(why.empty());
      continue;
    }
    ASSERT_TRUE(e) << why;
    EXPECT_EQ(U8(*e), U8(c.upcE));
    EXPECT_EQ(U8(ExpandUpcE(*e)), U8(c.upcA));
  }
}

TEST(ReadCode, EachKindTakesItsOwnNumbersAndRefusesTheRestWithTheReason) {
  struct Case {
    SymbologyChoice chosen;
    const char16_t* typed;
    Symbology kind;
    const char* refusal;  // a part of the message, or "" for none
    const char* warning;  // a part of it, or ""
  } cases[] = {
      {{}, u"9771234567003+05", Symbology::Ean13, "", ""},
      {{}, u"036000291452+12345", Symbology::UpcA, "", ""},
      {{}, u"96385074+12", Symbology::Ean8, "EAN-8 non porta", ""},
      {Symbology::VariableMeasure, u"2123456012347+05", Symbology::VariableMeasure,
       "Peso variabile non porta componenti aggiuntive", ""},
      {{}, u"4006381333931+123", Symbology::Ean13, "ha 2 o 5 cifre, non 3", ""},
      {{}, u"4006381333931+", Symbology::Ean13, "ha 2 o 5 cifre, non 0", ""},
      {{}, u"4006381333931+1A", Symbology::Ean13, "dopo «+» contiene «A»", ""},
      {{}, u"978-88-06-23570-3", Symbology::Ean13, "contiene «-»", ""},
      {{}, u"01234565", Symbology::Ean8, "", ""},  // eight digits stay EAN-8
      {Symbology::Ean13, u"036000291452", Symbology::Ean13, "servono 13 cifre", ""},
      {Symbology::Ean8, u"96385074", Symbology::Ean8, "", ""},
      {Symbology::UpcA, u"036000291452+05", Symbology::UpcA, "", ""},
      {Symbology::UpcA, u"036000291450", Symbology::UpcA, "", "dovrebbe essere 2, non 0"},
      {Symbology::UpcE, u"01234565", Symbology::UpcE, "", ""},
      {Symbology::UpcE, u"01234565+12345", Symbology::UpcE, "", ""},
      {Symbology::UpcE, u"01234566", Symbology::UpcE, "", "dovrebbe essere 5, non 6"},
      {Symbology::UpcE, u"012000003455", Symbology::UpcE, "", ""},
      {Symbology::UpcE, u"123456000001", Symbology::UpcE, "non si comprime", ""},
      {Symbology::UpcE, u"51234565", Symbology::UpcE, "sistema di numerazione è 0 (o 1), non 5",
       ""},
      {Symbology::UpcE, u"0123456", Symbology::UpcE, "servono 8 cifre", ""},
      {Symbology::Isbn, u"978-88-06-23570-3", Symbology::Isbn, "", ""},
      {Symbology::Isbn, u"9788806235703+51299", Symbology::Isbn, "", ""},
      {Symbology::Isbn, u"88-06-23570-2", Symbology::Isbn, "", ""},
      {Symbology::Isbn, u"0-8044-2957-x", Symbology::Isbn, "", ""},
      {Symbology::Isbn, u"88-06-23570-5", Symbology::Isbn, "dovrebbe essere 2, non 5", ""},
      {Symbology::Isbn, u"9788806235704", Symbology::Isbn, "", "dovrebbe essere 3, non 4"},
      {Symbology::Isbn, u"9771234567003", Symbology::Isbn, "comincia con 978 o 979", ""},
      {Symbology::Isbn, u"9790230671187", Symbology::Isbn, "ISMN", ""},
      {Symbology::Isbn, u"978 88 06", Symbology::Isbn, "contiene uno spazio", ""},
      {Symbology::Issn, u"1234-5679 00+05", Symbology::Issn, "", ""},
      {Symbology::Issn, u"1234-5679", Symbology::Issn, "", ""},
      {Symbology::Issn, u"2434-561X", Symbology::Issn, "", ""},
      {Symbology::Issn, u"1234-5678", Symbology::Issn, "dovrebbe essere 9, non 8", ""},
      {Symbology::Issn, u"1234-5679 0", Symbology::Issn, "la variante ha 2 cifre", ""},
      {Symbology::Issn, u"9771234567003+05", Symbology::Issn, "", ""},
      {Symbology::Ismn, u"979-0-2306-7118-7", Symbology::Ismn, "", ""},
      {Symbology::Ismn, u"M-2306-7118-7", Symbology::Ismn, "", ""},
      {Symbology::Ismn, u"9788806235703", Symbology::Ismn, "979-0", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    const CodeReading r = ReadCode(c.typed, c.chosen);
    EXPECT_EQ(r.Kind, c.kind);
    if (*c.refusal) {
      ASSERT_TRUE(r.Refusal);
      EXPECT_NE(r.Refusal.message().find(c.refusal), std::string::npos) << r.Refusal.message();
    } else {
      EXPECT_FALSE(r.Refusal) << r.Refusal.message();
    }
    if (*c.warning)
      EXPECT_NE(r.Warning.find(c.warning), std::string::npos) << r.Warning;
    else
      EXPECT_TRUE(r.Warning.empty()) << r.Warning;
  }
  EXPECT_NE(ReadCode(u"10001413", Symbology::UpcE).Note.find("sistema di numerazione 1"),
            std::string::npos);
}

TEST(PartsOf, BookNumbersBecomeTheirEan13WithTheLineAbove) {
  struct Case {
    Symbology kind;
    const char16_t* typed;
    const char16_t* digits;
    const char16_t* addOn;
    const char16_t* title;
  } cases[] = {
      {Symbology::Isbn, u"978-88-06-23570-3+51299", u"9788806235703", u"51299",
       u"ISBN 978-88-06-23570-3"},
      {Symbology::Isbn, u"88-06-23570-2", u"9788806235703", u"", u"ISBN 978-88-06-23570-3"},
      {Symbology::Isbn, u"8806235702", u"9788806235703", u"", u"ISBN 9788806235703"},
      {Symbology::Issn, u"1234-5679 00+05", u"9771234567003", u"05", u"ISSN 1234-5679"},
      {Symbology::Issn, u"12345679 01", u"9771234567010", u"", u"ISSN 1234-5679"},
      {Symbology::Issn, u"9771234567003", u"9771234567003", u"", u"ISSN 1234-5679"},
      {Symbology::Ismn, u"M-2306-7118-7", u"9790230671187", u"", u"ISMN 979-0-2306-7118-7"},
      {Symbology::UpcE, u"012000003455", u"01234505", u"", u""},
      {Symbology::UpcA, u"036000291452+12", u"036000291452", u"12", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.typed));
    const SymbolParts p = PartsOf(c.kind, c.typed, true);
    EXPECT_EQ(U8(p.Digits), U8(c.digits));
    EXPECT_EQ(U8(p.AddOn), U8(c.addOn));
    EXPECT_EQ(U8(p.Title), U8(c.title));
  }
}

// The bits of zint's --dump (hexadecimal, the last digit padded with zeros).
std::string ZintBits(const std::string& hex) {
  std::string bits;
  for (char h : hex) {
    if (h == ' ' || h == '\n') continue;
    const int v = h <= '9' ? h - '0' : h - 'A' + 10;
    for (int b = 3; b >= 0; --b) bits += (v >> b) & 1 ? '1' : '0';
  }
  return bits;
}

// Our modules as a reader meets them: the symbol, the gap, the add-on.
std::string Modules(Symbology kind, const std::u16string& code) {
  const SymbolParts parts = PartsOf(kind, code, true);
  const TRenderContext c = EncodeParts(parts);
  const SymbolGeometry& g = GeometryOf(parts.Form);
  std::string out(c.Pattern.View().substr(0, static_cast<std::size_t>(g.SymbolModules)));
  if (c.AddOnBars.Length() > 0)
    out += std::string(static_cast<std::size_t>(g.AddOnGap), '0') + std::string(c.AddOnBars.View());
  return out;
}

TEST(Patterns, MatchZintForTheSameData) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zint runs as a Linux command";
  struct Case {
    Symbology kind;
    std::u16string typed;
    const char* zint;  // barcode number and data
  } cases[] = {
      {Symbology::UpcE, u"01234565", "37 -d 01234565"},
      {Symbology::UpcE, u"012000003455", "37 -d 01234505"},
      {Symbology::UpcE, u"012300000451", "37 -d 01234531"},
      {Symbology::UpcE, u"012340000053", "37 -d 01234543"},
      {Symbology::UpcE, u"012345000058", "37 -d 01234558"},
      {Symbology::UpcE, u"10001413", "37 -d 10001413"},
      {Symbology::UpcE, u"01234565+12345", "37 -d 01234565+12345"},
      {Symbology::UpcE, u"01234565+12", "37 -d 01234565+12"},
      {Symbology::UpcA, u"036000291452+12", "34 -d 036000291452+12"},
      {Symbology::UpcA, u"036000291452+90000", "34 -d 036000291452+90000"},
      {Symbology::Ean13, u"9771234567003+05", "13 -d 9771234567003+05"},
      {Symbology::Ean13, u"4006381333931+99", "13 -d 4006381333931+99"},
      {Symbology::Ean13, u"5901234123457+24", "13 -d 5901234123457+24"},
      {Symbology::Isbn, u"978-88-06-23570-3+51299", "69 -d 9788806235703+51299"},
      {Symbology::Isbn, u"88-06-23570-2", "69 -d 8806235702"},
      {Symbology::Issn, u"1234-5679 00+05", "13 -d 9771234567003+05"},
      {Symbology::Ismn, u"979-0-2306-7118-7", "13 -d 9790230671187"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zint);
    const std::optional<std::string> dump =
        testing::CommandOutput(std::string("zint --dump -b ") + c.zint);
    ASSERT_TRUE(dump);
    const std::string ours = Modules(c.kind, c.typed);
    const std::string theirs = ZintBits(*dump);
    ASSERT_GE(theirs.size(), ours.size());
    EXPECT_EQ(theirs.substr(0, ours.size()), ours);
    EXPECT_EQ(theirs.find('1', ours.size()), std::string::npos) << "zint has more bars";
  }
}

class Family : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("codicebarre-family-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// Every kind in both layouts, read by both readers as the symbology it is, with its add-on.
TEST_F(Family, EverySymbolScansAsItsSymbologyInBothLayouts) {
  struct Case {
    SymbologyChoice chosen;
    std::u16string typed;
    const char* zxingFormat;
    const char* number;  // what the main symbol reads as
    const char* addOn;   // "" for none
    const char* zbarFormat;
  } cases[] = {
      {Symbology::UpcE, u"01234565", "UPC-E", "01234565", "", "UPC-E"},
      {Symbology::UpcE, u"012345000058", "UPC-E", "01234558", "", "UPC-E"},
      {Symbology::UpcE, u"01234565+12345", "UPC-E", "01234565", "12345", "UPC-E"},
      {Symbology::UpcA, u"036000291452", "UPC-A", "036000291452", "", "UPC-A"},
      {Symbology::UpcA, u"036000291452+12", "UPC-A", "036000291452", "12", "UPC-A"},
      {{}, u"9771234567003+05", "EAN-13", "9771234567003", "05", "EAN-13"},
      {{}, u"4006381333931+51299", "EAN-13", "4006381333931", "51299", "EAN-13"},
      {Symbology::Isbn, u"978-88-06-23570-3+51299", "EAN-13", "9788806235703", "51299", "ISBN-13"},
      {Symbology::Isbn, u"88-06-23570-2", "EAN-13", "9788806235703", "", "ISBN-13"},
      {Symbology::Issn, u"1234-5679 00+05", "EAN-13", "9771234567003", "05", "EAN-13"},
      {Symbology::Ismn, u"979-0-2306-7118-7", "EAN-13", "9790230671187", "", "ISBN-13"},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (SymbolLayout layout : {SymbolLayout::Screen, SymbolLayout::Gs1}) {
      SCOPED_TRACE(U8(c.typed) + (layout == SymbolLayout::Gs1 ? " gs1" : " screen"));
      ASSERT_FALSE(ReadCode(c.typed, c.chosen).Refusal);
      SymbolSettings s;
      s.Chosen = c.chosen;
      s.Layout = layout;
      s.ModuleWidth = layout == SymbolLayout::Gs1 ? 4 : 3;
      s.Dpi = 300;
      const Result<Drawing> d = DrawSymbol(s, c.typed);
      ASSERT_TRUE(d);
      const gfx::Bitmap picture = RasterizeDrawing(*d);
      if (layout == SymbolLayout::Screen) {
        // At least 16 light pixels left of the first bar and right of the last (an add-on's).
        double left = 1e9, right = 0;
        for (const FilledRect& r : d->Rects) {
          left = std::min(left, r.Area.Left);
          right = std::max(right, r.Area.Right);
        }
        EXPECT_GE(left, 16);
        EXPECT_LE(right, d->Width - 16);
        // Every character inside the picture, the line above included.
        for (const GlyphRun& g : d->Glyphs) {
          EXPECT_GE(g.X, 0) << U8(g.Text);
          EXPECT_GE(g.Baseline - g.Size, -g.Size * 0.3) << U8(g.Text);
        }
        // The line above is centred over the main symbol's bars, whatever the add-on right of
        // them (the first gap wider than the add-on's own is where it starts).
        for (const GlyphRun& g : d->Glyphs) {
          if (g.Text.size() < 5) continue;
          std::vector<FilledRect> bars = d->Rects;
          std::sort(bars.begin(), bars.end(), [](const FilledRect& a, const FilledRect& b) {
            return a.Area.Left < b.Area.Left;
          });
          double end = bars.front().Area.Right;
          for (std::size_t i = 1; i < bars.size(); ++i) {
            if (bars[i].Area.Left - end > 5 * s.ModuleWidth) break;
            end = std::max(end, bars[i].Area.Right);
          }
          gfx::Font font;
          font.Face = g.Face;
          font.Pixels = static_cast<int>(g.Size);
          const double centre = g.X + gfx::TextWidth(font, g.Text) / 2.0;
          EXPECT_NEAR(centre, (bars.front().Area.Left + end) / 2, 2 * s.ModuleWidth) << U8(g.Text);
        }
      }
      if (testing::kHaveZxing) {
        const std::optional<testing::FamilyRead> zx =
            testing::ReadFamilyWithZxing(picture, *c.addOn != 0);
        ASSERT_TRUE(zx);
        EXPECT_EQ(zx->format, c.zxingFormat);
        EXPECT_EQ(zx->text, std::string(c.number) + (*c.addOn ? std::string(" ") + c.addOn : ""));
      }
      if (!testing::kHaveZbar) continue;
      const fs::path file = dir_ / ("f" + std::to_string(n++) + ".png");
      std::vector<std::uint8_t> bytes;
      ASSERT_FALSE(Encode(*d, FileFormat{FileKind::Png, 8, 300, false}, &bytes));
      {
        std::FILE* f = std::fopen(file.string().c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
      }
      const std::vector<testing::FamilyRead> zbar = testing::ReadFamilyWithZbar(file);
      bool main = false, addOn = !*c.addOn;
      for (const testing::FamilyRead& r : zbar) {
        if (r.format == c.zbarFormat)
          main = testing::SameNumber(r.text, c.number) || r.text == std::string(c.number) + c.addOn;
        if (*c.addOn && r.format == (std::string("EAN-") + std::to_string(std::strlen(c.addOn))))
          addOn = r.text == c.addOn;
      }
      std::string said;
      for (const testing::FamilyRead& r : zbar) said += r.format + ":" + r.text + " ";
      EXPECT_TRUE(main) << said;
      EXPECT_TRUE(addOn) << said;
    }
  }
}

}  // namespace
}  // namespace codicebarre
