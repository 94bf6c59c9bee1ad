// The read-back's verdict against two readers we did not write (zbarimg and zxing-cpp's own
// ZXingReader) run on the same file, and the report's figures against GS1's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/raster.h"
#include "engine/symbol.h"
#include "engine/variable_measure.h"
#include "output/file.h"
#include "readback/readiness.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

using readback::CheckPicture;
using readback::PassState;
using readback::Readiness;

struct Case {
  const char* name;
  SymbolLayout layout;
  double dpi;
  int moduleDots;
  std::optional<int> heightDots;
  double reductionMm;
  const char* code;
  bool readable;
  const char* reason;  // part of the reason when not readable
  int depth = 24;      // of the file written and read
};

// Settings that read and settings that do not. The heights keep away from 56 to 59 pixels, where
// zxing-cpp reads and zbar does not yet.
const Case kCases[] = {
    {"altezza 31", SymbolLayout::Screen, 96, 6, 31, 0, "5901234123457", false,
     "barre troppo basse"},
    {"altezza 55", SymbolLayout::Screen, 96, 6, 55, 0, "5901234123457", false,
     "barre troppo basse"},
    {"altezza 70", SymbolLayout::Screen, 96, 6, 70, 0, "5901234123457", true, ""},
    {"modulo 1 a 96 dpi", SymbolLayout::Screen, 96, 1, 240, 0, "5901234123457", true, ""},
    {"gs1 modulo 1 a 96 dpi", SymbolLayout::Gs1, 96, 1, std::nullopt, 0, "4006381333931", true, ""},
    {"modulo 2 a 96 dpi", SymbolLayout::Screen, 96, 2, 240, 0, "5901234123457", true, ""},
    {"gs1 modulo 2 a 96 dpi", SymbolLayout::Gs1, 96, 2, std::nullopt, 0, "4006381333931", true, ""},
    // Half a module is 0.169 mm at 4 dots and 300 dpi; 0.16 mm rounds to 2 dots of the 4.
    {"riduzione appena sotto mezzo modulo", SymbolLayout::Gs1, 300, 4, std::nullopt, 0.16,
     "5901234123457", false, "riduzione delle barre troppo forte"},
    {"riduzione di 2 punti su 5", SymbolLayout::Gs1, 300, 5, std::nullopt, 0.2, "5901234123457",
     true, ""},
    {"gs1 203 dpi 80 %", SymbolLayout::Gs1, 203, 2, std::nullopt, 0, "5901234123457", true, ""},
    {"EAN-8", SymbolLayout::Screen, 96, 3, 120, 0, "96385074", true, ""},
    {"UPC-A", SymbolLayout::Screen, 96, 3, 120, 0, "036000291452", true, ""},
    {"cifra di controllo errata", SymbolLayout::Screen, 96, 6, 240, 0, "5901234123458", false,
     "cifra di controllo errata (dovrebbe essere 7)"},
    {"EAN-8 cifra errata", SymbolLayout::Gs1, 300, 4, std::nullopt, 0, "96385075", false,
     "cifra di controllo errata"},
    {"1 bit gs1 203 dpi 80 %", SymbolLayout::Gs1, 203, 2, std::nullopt, 0, "5901234123457", true,
     "", 1},
    {"1 bit altezza 55", SymbolLayout::Screen, 96, 6, 55, 0, "5901234123457", false,
     "barre troppo basse", 1},
    {"1 bit riduzione di 2 punti su 5", SymbolLayout::Gs1, 300, 5, std::nullopt, 0.2,
     "5901234123457", true, "", 1},
};

struct Drawn {
  Drawing drawing;
  gfx::Bitmap picture;
};

Drawn Draw(const Case& c) {
  const std::u16string code(c.code, c.code + std::char_traits<char>::length(c.code));
  SymbolSettings s;
  s.Layout = c.layout;
  s.Dpi = c.dpi;
  s.ModuleWidth = c.moduleDots;
  s.BarHeight = c.heightDots;
  s.ReductionMm = c.reductionMm;
  Result<Drawing> d = DrawSymbol(s, code);
  if (!d) return {};
  gfx::Bitmap picture = RasterizeDrawing(*d);
  return {std::move(*d), std::move(picture)};
}

TEST(Readiness, VerdictAgreesWithZbarAndZxingReaderOnTheSameFile) {
  if (!readback::ReaderAvailable() || !testing::kHaveZbar)
    GTEST_SKIP() << "needs the reader and zbarimg";
  const auto dir = testing::FreshTestFolder("readiness");
  int disagreements = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Drawn drawn = Draw(c);
    ASSERT_FALSE(drawn.picture.Empty());
    const auto file = dir / (std::string(c.code) + "-" + std::to_string(&c - kCases) + ".bmp");
    ASSERT_FALSE(Save(drawn.picture, {FileKind::Bmp, c.depth}, file));
    const Readiness r =
        readback::CheckPictureWithStress(drawn.drawing, drawn.picture, c.code, c.depth);
    const auto zbar = testing::DecodeWithZbar(file);
    const auto zxing = testing::DecodeWithZxingReader(file);
    const bool zbarReads = zbar && testing::SameNumber(*zbar, c.code);
    const bool zxingReads = zxing && testing::SameNumber(*zxing, c.code);
    std::printf("%-38s %-15s zbar %-3s ZXingReader %-3s | %s\n", c.name,
                r.Readable ? "leggibile" : "non leggibile", zbarReads ? "sì" : "no",
                zxingReads ? "sì" : "no", readback::StatusLine(r).c_str());
    if (zbarReads != zxingReads) ++disagreements;
    EXPECT_EQ(r.Readable, c.readable) << readback::ReportText(r);
    EXPECT_EQ(zbarReads, c.readable) << "zbarimg: " << zbar.value_or("(niente)");
    EXPECT_EQ(zxingReads, c.readable) << "ZXingReader: " << zxing.value_or("(niente)");
    if (!c.readable) {
      EXPECT_NE(r.Reason.find(c.reason), std::string::npos) << r.Reason;
      EXPECT_EQ(r.Stress.Wider, PassState::NotRun);
    } else {
      EXPECT_TRUE(r.Stress.Run());
    }
  }
  EXPECT_EQ(disagreements, 0);
}

TEST(Readiness, ReadsThePictureAsItsFileHoldsIt) {
  if (!readback::ReaderAvailable() || !testing::kHaveZbar)
    GTEST_SKIP() << "needs the reader and zbarimg";
  // Pale bars: a grey file keeps them; a 1-bit file thresholds them away to white.
  const Case c{"pale", SymbolLayout::Screen, 96, 3, 120, 0, "5901234123457", true, ""};
  Drawn drawn = Draw(c);
  for (int y = 0; y < drawn.picture.Height(); ++y)
    for (int x = 0; x < drawn.picture.Width(); ++x)
      if (drawn.picture.Pixel(x, y) == gfx::kBlack) drawn.picture.SetPixel(x, y, {140, 140, 140});
  const auto dir = testing::FreshTestFolder("readiness-depth");
  for (const int depth : {8, 1}) {
    SCOPED_TRACE(depth);
    const auto file = dir / ("pale-" + std::to_string(depth) + ".bmp");
    ASSERT_FALSE(Save(drawn.picture, {FileKind::Bmp, depth}, file));
    const Readiness r =
        readback::CheckPictureWithStress(drawn.drawing, drawn.picture, c.code, depth);
    const auto zbar = testing::DecodeWithZbar(file);
    EXPECT_EQ(r.Readable, depth == 8) << r.Reason;
    EXPECT_EQ(zbar && testing::SameNumber(*zbar, c.code), depth == 8);
    EXPECT_EQ(r.Depth, depth);
  }
}

TEST(Readiness, NominalGs1SymbolMeasuresAsGs1SaysAndSurvivesTheStressPasses) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "no reader in this build";
  // 4 dots at 300 dpi: X = 0.3387 mm (103 %), bars at the nominal 22.85 mm scaled to that X.
  const Case c{"gs1 300", SymbolLayout::Gs1, 300, 4, std::nullopt, 0, "5901234123457", true, ""};
  const Drawn drawn = Draw(c);
  Readiness r = CheckPicture(drawn.drawing, drawn.picture, c.code);
  readback::RunStressPasses(r, drawn.picture);
  const readback::Measures& m = r.Geometry;
  EXPECT_TRUE(r.Readable) << r.Reason;
  EXPECT_NEAR(m.XMm, 4 * 25.4 / 300, 1e-9);
  EXPECT_NEAR(m.XPercent, 102.6, 0.1);
  EXPECT_TRUE(m.XInRange);
  EXPECT_DOUBLE_EQ(m.DotsPerModule, 4);
  EXPECT_NEAR(m.LeftMarginX, 11, 1e-9);
  EXPECT_NEAR(m.RightMarginX, 7, 1e-9);
  EXPECT_TRUE(m.MarginsOk);
  // The nominal height scales with X: 22.85 mm at 0.330 mm, 23.45 mm here, uncut.
  EXPECT_NEAR(m.NominalHeightMm, 22.85 * m.XMm / 0.330, 1e-9);
  EXPECT_NEAR(m.BarHeightMm, m.NominalHeightMm, 25.4 / 300);
  EXPECT_LT(m.CutPercent, 0.5);
  EXPECT_EQ(m.ReductionDots, 0);
  EXPECT_EQ(r.Stress.Wider, PassState::Read);
  EXPECT_EQ(r.Stress.Narrower, PassState::Read);
  EXPECT_EQ(r.Stress.Half, PassState::Read);
  // The band lies across the middle of the bars, above the digits.
  EXPECT_EQ(r.BandRows, 16);
  EXPECT_EQ(m.ClearTop, 0);
  EXPECT_GT(m.ClearBottom, 200);
  EXPECT_LE(m.ClearBottom, drawn.picture.Height());
  EXPECT_NEAR(r.BandTop + r.BandRows / 2, m.ClearBottom / 2, 1);
  EXPECT_EQ(readback::StatusLine(r), "Leggibile: 5901234123457 · X 0,339 mm (103 %)");
  const std::string report = readback::ReportText(r);
  EXPECT_NE(report.find("Non è un grado di qualità di stampa ISO/IEC 15416"), std::string::npos);
  EXPECT_NE(report.find("Margini chiari: 11,0X a sinistra, 7,0X a destra (GS1: almeno 11X e 7X)\n"),
            std::string::npos)
      << report;
}

TEST(Readiness, ScreenLayoutMarginsAreBelowGs1AndOneDotModulesFailTheNarrowerPass) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "no reader in this build";
  // The preview's 16-pixel margins are under 11X and 7X at any module width of 3 or more.
  const Case wide{"screen", SymbolLayout::Screen, 96, 6, 240, 0, "5901234123457", true, ""};
  const Drawn drawn = Draw(wide);
  Readiness r = CheckPicture(drawn.drawing, drawn.picture, wide.code);
  EXPECT_TRUE(r.Readable) << r.Reason;
  EXPECT_FALSE(r.Geometry.MarginsOk);
  EXPECT_NE(readback::ReportText(r).find("sotto il minimo GS1 per la stampa"), std::string::npos);
  EXPECT_NEAR(r.Geometry.XMm, 6 * 25.4 / 96, 1e-9);
  EXPECT_FALSE(r.Geometry.XInRange);

  // A module of one dot loses every bar when the ink thins by a dot.
  const Case thin{"1 dot", SymbolLayout::Screen, 96, 1, 240, 0, "5901234123457", true, ""};
  const Drawn one = Draw(thin);
  Readiness t = CheckPicture(one.drawing, one.picture, thin.code);
  readback::RunStressPasses(t, one.picture);
  ASSERT_TRUE(t.Readable) << t.Reason;
  EXPECT_EQ(t.Stress.Narrower, PassState::NotRead);
  EXPECT_EQ(t.Stress.Half, PassState::NotRead);
}

TEST(Readiness, VectorDrawingIsReadAtThePrinterResolution) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "no reader in this build";
  // An exact 0.330 mm drawing (a vector file without a resolution) at 300 dpi: 3.9 dots a
  // module, each bar edge rounded to a dot.
  SymbolSettings s;
  s.Layout = SymbolLayout::Gs1;
  s.ModuleMm = 0.330;
  s.ModuleWidth = 1;
  const Result<Drawing> exact = DrawSymbol(s, u"5901234123457", DrawingTarget::Vector);
  ASSERT_TRUE(exact);
  const Drawing atPrinter = readback::AtPrinterResolution(*exact, readback::kDefaultPrinterDpi);
  const gfx::Bitmap picture = RasterizeDrawing(atPrinter);
  EXPECT_EQ(picture.Width(), std::lround(113 * 0.330 * 300 / 25.4));
  const Readiness r = CheckPicture(atPrinter, picture, "5901234123457");
  EXPECT_TRUE(r.Readable) << r.Reason;
  EXPECT_NEAR(r.Geometry.XMm, 0.330, 1e-9);
  EXPECT_NEAR(r.Geometry.DotsPerModule, 0.330 * 300 / 25.4, 1e-9);
  EXPECT_NEAR(r.Geometry.BarHeightMm, 22.85, 1e-6);
  EXPECT_EQ(readback::StatusLine(r), "Leggibile: 5901234123457 · X 0,330 mm (100 %)");
}

TEST(Readiness, TextThatIsNoEanNumberIsNotReadable) {
  // The encoder draws any text (other characters as 0); what reads is not what was typed. A kind
  // chosen is named in the reason.
  const Case c{"testo", SymbolLayout::Screen, 96, 6, 240, 0, "59012341234AB", false, ""};
  const Drawn drawn = Draw(c);
  const std::pair<SymbologyChoice, const char*> rows[] = {
      {std::nullopt, "non è un numero EAN-13, UPC-A o EAN-8"},
      {Symbology::UpcE, "non è un numero UPC-E"},
      {Symbology::Isbn, "non è un numero ISBN"},
  };
  for (const auto& [chosen, reason] : rows) {
    const Readiness r = CheckPicture(drawn.drawing, drawn.picture, c.code, 0, chosen);
    EXPECT_FALSE(r.Readable) << reason;
    if (readback::ReaderAvailable())
      EXPECT_EQ(r.Reason, reason);
    else
      EXPECT_EQ(r.Reason, "controllo non disponibile in questa versione");
  }
}

TEST(Readiness, StatusLineOfABuildWithoutTheReaderIsNeutral) {
  // Nothing was read, so nothing is called unreadable; the readable line for contrast.
  Readiness none;
  none.ReaderAvailable = false;
  EXPECT_EQ(readback::StatusLine(none),
            "Controllo di leggibilità non disponibile in questa versione");
  Readiness read;
  read.ReaderAvailable = true;
  read.Readable = true;
  read.Code = "5901234123457";
  read.Geometry.XMm = 0.33;
  read.Geometry.XPercent = 100;
  EXPECT_EQ(readback::StatusLine(read), "Leggibile: 5901234123457 · X 0,330 mm (100 %)");
}

}  // namespace
}  // namespace codicebarre

namespace codicebarre {
namespace {

// The GS1 carton and 2D symbols read back as their content, anywhere in the picture, at the
// file's depth; a blank picture and a code refused by its rule are not readable, with the reason.
TEST(Readiness, Gs1SymbolsReadAsTheirContent) {
  const std::pair<Symbology, const char*> cases[] = {
      {Symbology::Itf14, "15400141288763"},
      {Symbology::Gs1_128, "(01)05901234123457(10)L1(17)271231"},
      {Symbology::Gs1Qr, "(01)05901234123457(10)L1"},
      {Symbology::Gs1DataMatrix, "(01)05901234123457(21)S/7"},
      // The Digital Link address without FNC1 (read as ]d1), known by its path.
      {Symbology::DataMatrixDigitalLink, "(01)05901234123457(10)L1"},
      // A variable-measure item as GS1's road for 2027 has it: a GTIN-14 of indicator 9, its
      // price and its net weight.
      {Symbology::Gs1DataMatrix, "(01)99501101530006(3922)1234(3103)001250"},
      {Symbology::DataMatrixDigitalLink, "(01)99501101530006(3922)1234(3103)001250"},
  };
  for (const auto& [kind, code] : cases) {
    SCOPED_TRACE(code);
    SymbolSettings s;
    s.Chosen = kind;
    s.Layout = SymbolLayout::Gs1;
    s.Dpi = 300;
    s.ModuleWidth = kind == Symbology::Itf14 ? 12 : 6;
    // Another resolver: the address is known by its path.
    if (kind == Symbology::Gs1Qr) s.Gs1.Resolver = "https://qr.example.it";
    Result<Drawing> drawn = DrawSymbol(s, FromUtf8(code), DrawingTarget::Raster);
    ASSERT_TRUE(drawn) << drawn.error().message();
    const Drawing d = *drawn;
    const gfx::Bitmap picture = RasterizeDrawing(d);
    for (int depth : {0, 1}) {
      const readback::Readiness r = readback::CheckPicture(d, picture, code, depth, kind);
      if (!readback::ReaderAvailable()) {
        EXPECT_FALSE(r.Readable);
        continue;
      }
      EXPECT_TRUE(r.Readable) << r.Reason;
      EXPECT_EQ(r.Kind, kind);
      EXPECT_NE(readback::StatusLine(r).find("Leggibile: " + std::string(code)), std::string::npos);
      EXPECT_TRUE(r.Geometry.XInRange) << r.Geometry.XMm;
      EXPECT_NE(readback::ReportText(r).find("nell'intervallo GS1"), std::string::npos);
    }
    const readback::Readiness blank =
        readback::CheckPicture(d, gfx::Bitmap(picture.Width(), picture.Height()), code, 0, kind);
    EXPECT_FALSE(blank.Readable);
    if (readback::ReaderAvailable()) {
      EXPECT_EQ(blank.Reason, "il lettore non trova il simbolo");
    }
  }
  const readback::Readiness refused = readback::CheckPicture(
      Drawing{}, gfx::Bitmap(10, 10), "(01)05901234123458", 0, Symbology::Gs1_128);
  EXPECT_FALSE(refused.Readable);
  EXPECT_NE(refused.Reason.find("AI (01): cifra di controllo errata"), std::string::npos);
}

// "Peso variabile": the EAN-13 drawn from an item and a price or a weight is read by zxing-cpp,
// and the status line and the report say what its digits hold, with the layout in use.
TEST(Readiness, VariableMeasureCodeSaysItsItemAndPrice) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "lettore non disponibile";
  struct Case {
    const char* layout;
    const char* typed;
    const char* read;
    const char* said;
  } cases[] = {
      {"italia", "123456 12,34", "2123456012347", "articolo 123456, € 12,34"},
      {"italia", "123456 0,750 kg", "2123456007503", "articolo 123456, 0,750 kg"},
      {"gs1-5", "01234 146,85", "2012346146852", "articolo 01234, € 146,85"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    gs1::UseVmLayout(*gs1::VmLayoutNamed(c.layout));
    SymbolSettings s;
    s.Chosen = Symbology::VariableMeasure;
    s.Layout = SymbolLayout::Gs1;
    s.Dpi = 300;
    s.ModuleWidth = 4;
    Result<Drawing> d = DrawSymbol(s, FromUtf8(c.typed));
    ASSERT_TRUE(d) << d.error().message();
    const gfx::Bitmap picture = RasterizeDrawing(*d);
    EXPECT_EQ(testing::DecodeWithZxing(picture), c.read);
    const Readiness r = CheckPicture(*d, picture, c.typed, 0, Symbology::VariableMeasure);
    EXPECT_TRUE(r.Readable) << r.Reason;
    EXPECT_EQ(readback::ReadDescription(r), c.said);
    EXPECT_EQ(readback::StatusLine(r).rfind(
                  "Leggibile: " + std::string(c.read) + " (" + c.said + ") · X 0,339 mm", 0),
              0u)
        << readback::StatusLine(r);
    EXPECT_NE(readback::ReportText(r).find("Peso variabile: " + std::string(c.said)),
              std::string::npos)
        << readback::ReportText(r);
  }
  gs1::UseVmLayout(*gs1::VmLayoutNamed("italia"));
}

// An ITF-14 of a GTIN-13 reads as the GTIN-14 with indicator 0, and the status line says what
// was read, not what was typed; a GTIN-13 with a wrong check digit is not ready, as an EAN-13's.
TEST(Readiness, Itf14OfAGtin13SaysTheFourteenDigitsItReads) {
  SymbolSettings s;
  s.Chosen = Symbology::Itf14;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = 300;
  s.ModuleWidth = 12;
  for (const char* typed : {"5901234123457", "5901234123458"}) {
    SCOPED_TRACE(typed);
    Result<Drawing> drawn = DrawSymbol(s, FromUtf8(typed), DrawingTarget::Raster);
    ASSERT_TRUE(drawn) << drawn.error().message();
    const Drawing d = *drawn;
    const gfx::Bitmap picture = RasterizeDrawing(d);
    if (testing::kHaveZxing) {
      const std::optional<testing::SymbolReading> zxing = testing::ReadGs1WithZxing(picture);
      ASSERT_TRUE(zxing.has_value());
      EXPECT_EQ(zxing->Text, "0" + std::string(typed));
    }
    const readback::Readiness r = readback::CheckPicture(d, picture, typed, 0, Symbology::Itf14);
    if (!readback::ReaderAvailable()) continue;
    if (std::string(typed).back() == '7') {
      EXPECT_TRUE(r.Readable) << r.Reason;
      EXPECT_EQ(readback::StatusLine(r).rfind("Leggibile: 05901234123457 · X 1,016 mm", 0), 0u)
          << readback::StatusLine(r);
    } else {
      EXPECT_FALSE(r.Readable);
      EXPECT_EQ(r.Reason, "cifra di controllo errata (dovrebbe essere 7)");
    }
  }
}

// A wrong check digit under a chosen kind or with an add-on names the digit that kind wants in its
// place (it said "dovrebbe essere 0" whatever the digit), in the reason and in the report.
TEST(Readiness, AWrongCheckDigitNamesTheRightOneForTheKindChosen) {
  const struct {
    const char* code;
    SymbologyChoice chosen;
    const char* expected;
  } cases[] = {
      {"5901234123458", Symbology::Ean13, "7"}, {"5901234123458+12", std::nullopt, "7"},
      {"036000291453", Symbology::UpcA, "2"},   {"96385071", Symbology::Ean8, "4"},
      {"9788806235704", Symbology::Isbn, "3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    SymbolSettings s;
    s.Chosen = c.chosen;
    s.Layout = SymbolLayout::Gs1;
    s.Dpi = 300;
    s.ModuleWidth = 4;
    const std::u16string code = FromUtf8(c.code);
    Result<Drawing> d = DrawSymbol(s, code);
    ASSERT_TRUE(d) << d.error().message();
    const Symbol symbol = Resolve({code, c.chosen, std::nullopt, {}});
    ASSERT_FALSE(symbol.Refusal) << symbol.Refusal.message();
    ASSERT_FALSE(symbol.Warning.empty());
    const readback::Readiness r = readback::CheckPicture(*d, RasterizeDrawing(*d), symbol);
    EXPECT_EQ(r.Check.status, CheckDigitVerdict::Status::WrongDigit);
    EXPECT_NE(readback::ReportText(r).find(std::string("errata, dovrebbe essere ") + c.expected),
              std::string::npos)
        << readback::ReportText(r);
    if (readback::ReaderAvailable()) {
      EXPECT_FALSE(r.Readable);
      EXPECT_EQ(r.Reason,
                std::string("cifra di controllo errata (dovrebbe essere ") + c.expected + ")");
    }
  }
}

}  // namespace
}  // namespace codicebarre
