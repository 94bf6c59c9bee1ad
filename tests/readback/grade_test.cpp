// The predicted ISO/IEC 15416 grade: profiles built here with known reflectances and widths,
// each parameter worked out by hand from its formula, give the grades of the thresholds; real
// renders grade as a verifier would, and the printer model's spread lowers the decodability as
// the formula says, the matching bar-width reduction restoring it.
#include "readback/grade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/code128.h"
#include "engine/raster.h"
#include "engine/symbol.h"
#include "engine/symbology.h"
#include "output/file.h"
#include "readback/reader.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

using readback::GradeParameter;
using readback::GradeProfile;
using readback::LinearCode;
using readback::PrinterModel;
using readback::ProfileGrade;

constexpr int kSamplesPerModule = 100;
constexpr double kModuleMm = 0.33;
constexpr double kSampleMm = kModuleMm / kSamplesPerModule;

// A step profile: the elements' widths in modules (a space first: the quiet zone), each sample
// the element's reflectance.
struct Profile {
  std::vector<double> widths;  // modules
  std::vector<double> reflectance;
  double space = 0.80, bar = 0.05;

  std::vector<double> Samples() const {
    std::vector<double> out;
    for (std::size_t k = 0; k < widths.size(); ++k) {
      const int n = static_cast<int>(std::lround(widths[k] * kSamplesPerModule));
      const double r = k < reflectance.size() && reflectance[k] >= 0 ? reflectance[k]
                       : k % 2                                       ? bar
                                                                     : space;
      out.insert(out.end(), static_cast<std::size_t>(n), r);
    }
    return out;
  }
};

// EAN-13 5901234123457 between quiet zones of 11 and 7 modules; it holds the digits 1, 2 and 7,
// whose bars alone tell them from 7, 8 and 1.
Profile Ean13Profile() {
  const TRenderContext c = EncodeCode(Symbology::Ean13, u"5901234123457");
  const std::string_view pattern = c.Pattern.View();
  Profile p;
  p.widths.push_back(11);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (i == 0 || pattern[i] != pattern[i - 1])
      p.widths.push_back(1);
    else
      ++p.widths.back();
  }
  p.widths.push_back(7);
  return p;
}

ProfileGrade Grade(const Profile& p, LinearCode code = LinearCode::Ean13) {
  const std::vector<double> samples = p.Samples();
  return GradeProfile(samples, kSampleMm, code);
}

TEST(GradeProfile, PerfectProfileDecodesWithEveryParameterAtA) {
  const ProfileGrade g = Grade(Ean13Profile());
  EXPECT_TRUE(g.Decoded) << g.DecodeFailure;
  EXPECT_EQ(g.Data, "5901234123457");
  EXPECT_NEAR(g.SymbolContrast, 0.75, 1e-12);
  EXPECT_NEAR(g.GlobalThreshold, 0.425, 1e-12);
  EXPECT_NEAR(g.Modulation, 1, 1e-12);
  EXPECT_NEAR(g.Defects, 0, 1e-12);
  EXPECT_NEAR(g.Decodability, 1, 1e-9);
  EXPECT_EQ(g.Elements, 61);
  EXPECT_EQ(g.Grade, 4);
  EXPECT_EQ(g.Limit, GradeParameter::None);
}

// Grey bars: SC = space - bar, graded 70/55/40/20 %; Rmin must stay at most half of Rmax.
TEST(GradeProfile, GreyBarsGradeSymbolContrastAtItsThresholds) {
  struct Case {
    double bar;
    int scGrade;
    int rminGrade;
  } const cases[] = {
      {0.10, 4, 4},    // SC 0,70
      {0.1001, 3, 4},  // SC 0,6999
      {0.25, 3, 4},    // 0,55
      {0.40, 2, 4},    // 0,40; Rmin 0,40 = 0,5 Rmax
      {0.4001, 1, 0},  // 0,3999; Rmin above half of Rmax
      {0.60, 1, 0},    // 0,20
      {0.61, 0, 0},    // 0,19
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    Profile p = Ean13Profile();
    p.bar = c.bar;
    const ProfileGrade g = Grade(p);
    EXPECT_NEAR(g.SymbolContrast, 0.80 - c.bar, 1e-12);
    EXPECT_EQ(g.SCGrade, c.scGrade);
    EXPECT_EQ(g.RminGrade, c.rminGrade);
    EXPECT_EQ(g.Grade, std::min(c.scGrade, c.rminGrade));
    // ECmin is the whole contrast on a step profile: 15 % or more passes.
    EXPECT_EQ(g.ECminGrade, 0.80 - c.bar >= 0.15 ? 4 : 0);
  }
}

// One grey space (the first of the left half's) between grey bars: EC there = the space's
// reflectance - the bars', MOD = EC / SC, graded 0,70/0,60/0,50/0,40; ECmin below 15 % fails.
TEST(GradeProfile, OneGreySpaceGradesModulationAndEdgeContrast) {
  struct Case {
    double mod;
    int modGrade;
  } const cases[] = {{0.70, 4}, {0.6999, 3}, {0.60, 3}, {0.50, 2}, {0.40, 1}, {0.3999, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mod);
    Profile p = Ean13Profile();
    p.reflectance.assign(p.widths.size(), -1);
    // SC 0,75, the threshold 0,425: the space and the bars beside it grey, EC = MOD x SC apart
    // either side of the threshold.
    p.reflectance[3] = p.reflectance[5] = 0.425 - c.mod * 0.75 / 2;
    p.reflectance[4] = 0.425 + c.mod * 0.75 / 2;
    const ProfileGrade g = Grade(p);
    EXPECT_TRUE(g.Decoded) << g.DecodeFailure;
    EXPECT_NEAR(g.ECmin, c.mod * 0.75, 1e-12);
    EXPECT_NEAR(g.Modulation, c.mod, 1e-9);
    EXPECT_EQ(g.ModGrade, c.modGrade);
    EXPECT_EQ(g.ECminGrade, 4);
    EXPECT_EQ(g.Grade, c.modGrade);
    if (c.modGrade < 4) {
      EXPECT_EQ(g.Limit, GradeParameter::Modulation);
    }
  }
  // A space so grey its edges fall below 15 %, above the global threshold still.
  Profile p = Ean13Profile();
  p.bar = 0.55;
  p.reflectance.assign(p.widths.size(), -1);
  p.reflectance[4] = 0.69;  // EC 0,14; SC 0,25, the threshold 0,675
  const ProfileGrade g = Grade(p);
  EXPECT_NEAR(g.ECmin, 0.14, 1e-12);
  EXPECT_EQ(g.ECminGrade, 0);
  EXPECT_EQ(g.Grade, 0);
}

// A spot of known depth in the middle of the left quiet zone: ERN = its depth, Defects =
// ERN / SC, graded at most 0,15/0,20/0,25/0,30.
TEST(GradeProfile, OneSpotGradesDefectsByItsDepth) {
  struct Case {
    double defects;
    int grade;
  } const cases[] = {{0.15, 4}, {0.1501, 3}, {0.20, 3}, {0.25, 2}, {0.30, 1}, {0.3001, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.defects);
    const Profile p = Ean13Profile();
    std::vector<double> samples = p.Samples();
    const double depth = c.defects * 0.75;
    // Ten samples at 5,5 modules, the spot's deepest in the middle.
    for (int i = 0; i < 10; ++i)
      samples[static_cast<std::size_t>(550 + i)] -= depth * (i == 5 ? 1.0 : 0.5);
    const ProfileGrade g = GradeProfile(samples, kSampleMm, LinearCode::Ean13);
    EXPECT_TRUE(g.Decoded) << g.DecodeFailure;
    EXPECT_NEAR(g.ERNmax, depth, 1e-12);
    EXPECT_NEAR(g.Defects, c.defects, 1e-9);
    EXPECT_EQ(g.DefectsGrade, c.grade);
    EXPECT_EQ(g.Grade, c.grade);
  }
}

// Every bar wider by d modules, its spaces narrower by as much: the edge-to-similar-edge
// measurements keep their value, the two bars of the characters 1, 2, 7 and 8 together grow
// by 2d against the threshold 1 module away, so V = 1 - 2d; graded 0,62/0,50/0,37/0,25.
TEST(GradeProfile, BarsOfKnownWidthErrorGradeDecodability) {
  struct Case {
    double d;
    int grade;
  } const cases[] = {{0.19, 4}, {0.20, 3}, {0.25, 3}, {0.26, 2},
                     {0.31, 2}, {0.32, 1}, {0.37, 1}, {0.38, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    Profile p = Ean13Profile();
    for (std::size_t k = 1; k + 1 < p.widths.size(); ++k) p.widths[k] += k % 2 ? c.d : -c.d;
    // The quiet zones give back what the outer bars took.
    p.widths.front() += c.d;
    p.widths.back() += c.d;
    const ProfileGrade g = Grade(p);
    ASSERT_TRUE(g.Decoded) << g.DecodeFailure;
    EXPECT_EQ(g.Data, "5901234123457");
    EXPECT_NEAR(g.Decodability, 1 - 2 * c.d, 1e-9);
    EXPECT_EQ(g.DecodabilityGrade, c.grade);
    EXPECT_EQ(g.Grade, c.grade);
    if (c.grade < 4) {
      EXPECT_EQ(g.Limit, GradeParameter::Decodability);
    }
  }
  // One edge moved by e modules: that character's measurement across it is off by e, against
  // its threshold half a module away: V = 1 - 2e.
  Profile p = Ean13Profile();
  p.widths[4] += 0.2;  // the first character's bar
  p.widths[5] -= 0.2;
  const ProfileGrade g = Grade(p);
  ASSERT_TRUE(g.Decoded) << g.DecodeFailure;
  EXPECT_NEAR(g.Decodability, 0.6, 1e-9);
}

TEST(GradeProfile, WrongSymbolsFailTheDecode) {
  // A wrong check digit.
  {
    const TRenderContext c = EncodeCode(Symbology::Ean13, u"5901234123458");
    Profile p;
    p.widths.push_back(11);
    const std::string_view pattern = c.Pattern.View();
    for (std::size_t i = 0; i < pattern.size(); ++i)
      if (i == 0 || pattern[i] != pattern[i - 1])
        p.widths.push_back(1);
      else
        ++p.widths.back();
    p.widths.push_back(7);
    const ProfileGrade g = Grade(p);
    EXPECT_FALSE(g.Decoded);
    EXPECT_EQ(g.DecodeFailure, "cifra di controllo errata");
    EXPECT_EQ(g.Grade, 0);
    EXPECT_EQ(g.Limit, GradeParameter::Decode);
  }
  // Two bars merged: one space gone.
  {
    Profile p = Ean13Profile();
    p.widths[2] += p.widths[3] + p.widths[4];
    p.widths.erase(p.widths.begin() + 3, p.widths.begin() + 5);
    const ProfileGrade g = Grade(p);
    EXPECT_FALSE(g.Decoded);
    EXPECT_EQ(g.Grade, 0);
  }
}

// Code 128 (GS1-128's reference decode): every bar wider by d leaves the edge measurements as
// they are and the three bars' sum 3d off, against 1,75 modules: V = (1,75 - 3d) / 1,75.
TEST(GradeProfile, Code128DecodabilityFollowsItsBarSum) {
  const int input[] = {code128::kFnc1,
                       '0',
                       '1',
                       '0',
                       '4',
                       '0',
                       '0',
                       '6',
                       '3',
                       '8',
                       '1',
                       '3',
                       '3',
                       '3',
                       '9',
                       '3',
                       '1'};
  const std::vector<int> widths = code128::Widths(code128::Codewords(input));
  for (const double d : {0.0, 0.35}) {
    SCOPED_TRACE(d);
    Profile p;
    p.widths.push_back(10);
    for (std::size_t i = 0; i < widths.size(); ++i)
      p.widths.push_back(widths[i] + (i % 2 ? -d : d));
    p.widths.push_back(10 + d);
    p.widths.front() += d;
    const ProfileGrade g = Grade(p, LinearCode::Code128);
    ASSERT_TRUE(g.Decoded) << g.DecodeFailure;
    EXPECT_NEAR(g.Decodability, (1.75 - 3 * d) / 1.75, 1e-9);
    EXPECT_EQ(g.Data.substr(0, 7), "105 102");
  }
}

// ITF: narrow 1, wide 2,5 modules. Bars wider by d: in a group of five bars (two wide) the
// character width is 8 + 5d, its narrow width Z = (8 + 5d) / 8 at ratio 2,5 and the threshold
// RT = 1,75 Z; V = min((RT - widest narrow) / (RT - Z), (narrowest wide - RT) / (2,5 Z - RT)).
TEST(GradeProfile, ItfDecodabilityFollowsTheTwoWidthRule) {
  const std::string digits = "15400141288763";
  const char* const patterns[] = {"00110", "10001", "01001", "11000", "00101",
                                  "10100", "01100", "00011", "10010", "01010"};
  for (const double d : {0.0, 0.2}) {
    SCOPED_TRACE(d);
    Profile p;
    p.widths = {10, 1 + d, 1 - d, 1 + d, 1 - d};
    for (std::size_t k = 0; k < digits.size(); k += 2)
      for (int i = 0; i < 5; ++i) {
        p.widths.push_back((patterns[digits[k] - '0'][i] == '1' ? 2.5 : 1) + d);
        p.widths.push_back((patterns[digits[k + 1] - '0'][i] == '1' ? 2.5 : 1) - d);
      }
    for (double w : {2.5 + d, 1 - d, 1 + d}) p.widths.push_back(w);
    p.widths.push_back(10 - d);
    const ProfileGrade g = Grade(p, LinearCode::Itf);
    ASSERT_TRUE(g.Decoded) << g.DecodeFailure;
    EXPECT_EQ(g.Data, digits);
    // The ratio achieved over the whole symbol is what the decode measures; with d the bars'
    // and the spaces' errors cancel in it only on average, so allow its rounding.
    // Bars: Z = (8 + 5d) / 8, RT = 1,75 Z; spaces: Z = (8 - 5d) / 8.
    double v = 1;
    for (const double s : {d, -d}) {
      const double z = (8 + 5 * s) / 8, rt = 1.75 * z;
      v = std::min({v, (rt - (1 + s)) / (rt - z), (2.5 + s - rt) / (2.5 * z - rt)});
    }
    EXPECT_NEAR(g.Decodability, v, 0.02);
  }
}

// ------------------------------------------------------------------------------------------
// Real renders through the printer model.

PrinterModel Ideal(double dpi, double gainMm = 0) {
  PrinterModel p;
  p.Name = "prova";
  p.Dpi = dpi;
  p.GainXMm = p.GainYMm = gainMm;
  p.InkReflectance = 0.05;
  p.PaperReflectance = 0.85;
  return p;
}

Drawing Gs1Drawing(const std::u16string& code, double dpi, int dots, double reductionMm = 0,
                   SymbologyChoice chosen = std::nullopt) {
  SymbolSettings s;
  s.Chosen = chosen;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = dpi;
  s.ModuleWidth = dots;
  s.ReductionMm = reductionMm;
  if (chosen && *chosen >= Symbology::Itf14) {
    Result<Drawing> drawn = DrawSymbol(s, code, DrawingTarget::Raster);
    EXPECT_TRUE(drawn) << drawn.error().message();
    return drawn ? *drawn : Drawing();
  }
  Result<Drawing> d = DrawSymbol(s, code);
  EXPECT_TRUE(d);
  return d ? *d : Drawing{};
}

TEST(GradeDrawing, PerfectRendersGradeFourAtTheirGs1Aperture) {
  struct Case {
    const char* code;
    SymbologyChoice chosen;
    int dots;
    const char* text;
  } const cases[] = {
      {"5901234123457", std::nullopt, 4, "4,0/06/670"},
      {"96385074", std::nullopt, 4, "4,0/06/670"},
      {"036000291452", Symbology::UpcA, 4, "4,0/06/670"},
      {"01234565", Symbology::UpcE, 4, "4,0/06/670"},
      {"15400141288763", Symbology::Itf14, 6, "4,0/10/660"},
      {"(01)04006381333931(10)ABC", Symbology::Gs1_128, 6, "4,0/10/660"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const std::string text8(c.code);
    const Drawing d =
        Gs1Drawing(std::u16string(text8.begin(), text8.end()), 300, c.dots, 0, c.chosen);
    const readback::SymbolGrade g = readback::GradeDrawing(
        d, c.chosen.value_or(SymbologyOf(std::u16string(text8.begin(), text8.end()))), Ideal(300));
    ASSERT_TRUE(g.Graded) << g.WhyNot;
    EXPECT_EQ(readback::GradeText(g), c.text) << readback::GradeReportText(g);
    EXPECT_EQ(g.Letter, 'A');
    EXPECT_EQ(readback::GradeStatusLine(g),
              std::string("Grado previsto A (4,0) /") + std::string(c.text).substr(4));
  }
}

// The spread g widens every bar: the characters 1, 2, 7 and 8 lose 2g of their one-module
// margin, V = 1 - 2g/X; the reduction of the same width puts the bars back.
TEST(GradeDrawing, SpreadLowersDecodabilityAndTheMatchingReductionRestoresIt) {
  const double dot = 25.4 / 300;
  const double x = 4 * dot;
  double previous = 2;
  for (const double dots : {0.0, 0.5, 1.0, 1.4}) {
    SCOPED_TRACE(dots);
    const double gain = dots * dot;
    const readback::SymbolGrade g = readback::GradeDrawing(Gs1Drawing(u"5901234123457", 300, 4),
                                                           Symbology::Ean13, Ideal(300, gain));
    ASSERT_TRUE(g.Graded);
    const double v = g.Profiles.front().Decodability;
    EXPECT_NEAR(v, 1 - 2 * gain / x, 0.03) << readback::GradeReportText(g);
    EXPECT_LT(v, previous);
    previous = v;
    if (dots != std::floor(dots)) continue;
    const readback::SymbolGrade restored = readback::GradeDrawing(
        Gs1Drawing(u"5901234123457", 300, 4, gain + 1e-6), Symbology::Ean13, Ideal(300, gain));
    EXPECT_NEAR(restored.Profiles.front().Decodability, 1, 0.03);
    EXPECT_EQ(readback::GradeText(restored), "4,0/06/670");
  }
  // At 1,4 dots of four: V = 0,3, grade D.
  const readback::SymbolGrade g = readback::GradeDrawing(Gs1Drawing(u"5901234123457", 300, 4),
                                                         Symbology::Ean13, Ideal(300, 1.4 * dot));
  EXPECT_EQ(readback::GradeText(g), "1,0/06/670");
  EXPECT_EQ(g.Limit, GradeParameter::Decodability);
}

TEST(GradeDrawing, SpreadOfAModuleMergesBarsAndNoReaderReadsThePrint) {
  const double dot = 25.4 / 300;
  const Drawing d = Gs1Drawing(u"5901234123457", 300, 4);
  const PrinterModel printer = Ideal(300, 4 * dot);
  const readback::SymbolGrade g = readback::GradeDrawing(d, Symbology::Ean13, printer);
  EXPECT_EQ(readback::GradeText(g), "0,0/06/670");
  EXPECT_EQ(g.Limit, GradeParameter::Decode);
  EXPECT_NE(readback::GradeStatusLine(g).find("limitato da: decodifica"), std::string::npos);

  const gfx::Bitmap printed = readback::PrintedPicture(d, printer);
  const gfx::Bitmap good = readback::PrintedPicture(d, Ideal(300));
  const auto dir = testing::FreshTestFolder("grade-merged");
  ASSERT_FALSE(Save(printed, {FileKind::Bmp, 24}, dir / "merged.bmp"));
  ASSERT_FALSE(Save(good, {FileKind::Bmp, 24}, dir / "good.bmp"));
  if (testing::kHaveZbar) {
    EXPECT_TRUE(testing::DecodeWithZbar(dir / "good.bmp"));
    EXPECT_FALSE(testing::DecodeWithZbar(dir / "merged.bmp"));
  }
  if (testing::kHaveZxing) {
    EXPECT_TRUE(testing::DecodeWithZxing(good));
    EXPECT_FALSE(testing::DecodeWithZxing(printed));
  }
  if (testing::kHaveZbar) {  // zxing-cpp's own reader: a command too
    EXPECT_TRUE(testing::DecodeWithZxingReader(dir / "good.bmp"));
    EXPECT_FALSE(testing::DecodeWithZxingReader(dir / "merged.bmp"));
  }
}

TEST(GradeDrawing, ContrastOfThePrinterLimitsTheGrade) {
  PrinterModel pale = Ideal(300);
  pale.InkReflectance = 0.40;
  pale.PaperReflectance = 0.80;  // SC 0,40 at best: C; Rmin 0,40 = half of Rmax
  const readback::SymbolGrade g =
      readback::GradeDrawing(Gs1Drawing(u"5901234123457", 300, 4), Symbology::Ean13, pale);
  EXPECT_EQ(readback::GradeText(g), "2,0/06/670");
  EXPECT_EQ(g.Limit, GradeParameter::SymbolContrast);
  EXPECT_EQ(readback::GradeStatusLine(g),
            "Grado previsto C (2,0) /06/670 · limitato da: contrasto del simbolo");
}

TEST(GradeDrawing, NarrowQuietZonesFailTheDecode) {
  SymbolSettings s;
  s.ModuleWidth = 3;
  s.Dpi = 300;
  const Result<Drawing> d = DrawSymbol(s, u"5901234123457");  // the screen layout: 16 px
  ASSERT_TRUE(d);
  const readback::SymbolGrade g = readback::GradeDrawing(*d, Symbology::Ean13, Ideal(300));
  EXPECT_EQ(g.Grade, 0);
  EXPECT_NE(readback::GradeStatusLine(g).find("margini chiari"), std::string::npos);
}

// The 2D grade (ISO/IEC 15415) on the module grid: X = 6 dots at 300 dpi = 0,508 mm, the
// aperture 0,8 X = 0,406 mm (16 thousandths of an inch).
TEST(GradeMatrix, PerfectRendersGradeFourAndSpreadFillsTheLightModules) {
  const std::pair<Symbology, const char16_t*> cases[] = {
      {Symbology::Gs1Qr, u"(01)04006381333931"},
      {Symbology::Gs1DataMatrix, u"(01)04006381333931(10)AB12"}};
  for (const auto& [kind, code] : cases) {
    SCOPED_TRACE(SymbologyName(kind));
    const Drawing d = Gs1Drawing(code, 300, 6, 0, kind);
    const readback::SymbolGrade perfect = readback::GradeDrawing(d, kind, Ideal(300));
    ASSERT_TRUE(perfect.Graded) << perfect.WhyNot;
    ASSERT_TRUE(perfect.Matrix);
    EXPECT_EQ(readback::GradeText(perfect), "4,0/16/660") << readback::GradeReportText(perfect);
    EXPECT_NEAR(perfect.Matrix->SymbolContrast, 0.80, 1e-9);
    EXPECT_NEAR(perfect.Matrix->Modulation, 1, 1e-9);
    EXPECT_EQ(perfect.Matrix->WrongModules, 0);
    EXPECT_EQ(perfect.Matrix->UnusedErrorCorrection, 1);
    EXPECT_EQ(perfect.Matrix->AxialNonUniformity, 0);
    EXPECT_EQ(perfect.Matrix->DecodedByReader, readback::ReaderAvailable());

    // A spread keeps off the aperture (0,4 X from a light module's centre) until it takes more
    // than 0,1 X from each side; then the light modules between dark ones grey, the margin falls
    // with it, and a spread of a module fills them.
    double previous = 2;
    for (const double share : {0.1, 0.4, 0.6, 0.8}) {
      SCOPED_TRACE(share);
      const readback::SymbolGrade g =
          readback::GradeDrawing(d, kind, Ideal(300, share * perfect.XMm));
      ASSERT_TRUE(g.Matrix);
      EXPECT_NEAR(g.Matrix->GrowthX, share, 1e-9);
      if (share <= 0.1 + 1e-9) {
        EXPECT_NEAR(g.Matrix->ReflectanceMargin, 1, 1e-9);
      } else {
        EXPECT_LT(g.Matrix->ReflectanceMargin, previous);
      }
      previous = g.Matrix->ReflectanceMargin;
    }
    const PrinterModel merged = Ideal(300, perfect.XMm);
    const readback::SymbolGrade g = readback::GradeDrawing(d, kind, merged);
    EXPECT_GT(g.Matrix->WrongModules, 0);
    EXPECT_EQ(g.Grade, 0);
    EXPECT_LT(g.Matrix->UnusedErrorCorrection, 0);  // zxing-cpp does not tell: not graded
    EXPECT_NE(readback::GradeReportText(g).find("non calcolabile"), std::string::npos);
    if (readback::ReaderAvailable()) {
      EXPECT_FALSE(g.Matrix->Decoded);
      EXPECT_EQ(g.Limit, GradeParameter::Decode);
    }
    // Nor does a reader we did not write read the picture as printed.
    const auto dir = testing::FreshTestFolder("grade-matrix");
    const gfx::Bitmap bad = readback::PrintedPicture(d, merged);
    const gfx::Bitmap good = readback::PrintedPicture(d, Ideal(300));
    ASSERT_FALSE(Save(bad, {FileKind::Bmp, 24}, dir / "m.bmp"));
    ASSERT_FALSE(Save(good, {FileKind::Bmp, 24}, dir / "g.bmp"));
    if (testing::kHaveZxing) {
      EXPECT_TRUE(testing::ReadGs1WithZxing(good));
      EXPECT_FALSE(testing::ReadGs1WithZxing(bad));
    }
    if (testing::kHaveZbar) {  // zxing-cpp's own reader: a command too
      EXPECT_TRUE(testing::DecodeWithZxingReader(dir / "g.bmp"));
      EXPECT_FALSE(testing::DecodeWithZxingReader(dir / "m.bmp"));
    }
    if (testing::kHaveZbar && kind == Symbology::Gs1Qr) {
      EXPECT_TRUE(testing::DecodeWithZbar(dir / "g.bmp"));
      EXPECT_FALSE(testing::DecodeWithZbar(dir / "m.bmp"));
    }
  }
}

TEST(PrinterModel, PresetsByOptionAndName) {
  ASSERT_EQ(readback::PrinterPresets().size(), 5u);
  EXPECT_EQ(readback::FindPrinterPreset("termico-203")->Dpi, 203);
  EXPECT_EQ(readback::FindPrinterPreset("Laser 600 DPI")->Option, "laser-600");
  EXPECT_TRUE(readback::FindPrinterPreset("getto d'inchiostro su carta patinata"));
  EXPECT_FALSE(readback::FindPrinterPreset("stampante"));
}

}  // namespace
}  // namespace codicebarre
