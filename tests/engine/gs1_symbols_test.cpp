// ITF-14, GS1-128, the GS1 Digital Link QR Code and GS1 DataMatrix: every drawn symbol read back
// by zxing-cpp (symbology identifier and content) and by zbarimg where it reads the symbology,
// zint's symbol of the same data read by the same reader as a second opinion, and GS1's sizes.
#include "engine/gs1_symbols.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/code128.h"
#include "engine/module_matrix.h"
#include "engine/raster.h"
#include "output/bmp.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

using testing::ReadGs1WithZxing;
using testing::ReadImageWithStb;
using testing::ReadWithZbar;
using testing::ShellQuoted;

constexpr char GS = gs1::kGroupSeparator;

SymbolSettings SettingsFor(Symbology kind) {
  SymbolSettings s;
  s.Layout = SymbolLayout::Gs1;
  s.Dpi = 200;
  // X = 1.016 mm (ITF-14), 0.339 mm (GS1-128), 0.508 mm (2D): inside each symbol's GS1 range.
  s.ModuleWidth = kind == Symbology::Itf14 ? 8 : 4;
  if (kind == Symbology::Gs1_128) s.Dpi = 300;  // 0.339 mm: long strings within 165 mm
  return s;
}

Drawing Drawn(Symbology kind, const std::string& typed, const Gs1Options& options = {},
              const SymbolSettings* settings = nullptr) {
  Drawing d;
  const Error error =
      DrawGs1Symbol(kind, settings ? *settings : SettingsFor(kind), options, typed, false, &d);
  EXPECT_FALSE(error) << error.message();
  return d;
}

std::filesystem::path WrittenBmp(const gfx::Bitmap& picture, const std::filesystem::path& file) {
  const std::vector<std::uint8_t> bytes = EncodeBmp(picture, 24, 200);
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  return file;
}

// What zxing-cpp reads in zint's picture of the same data: zint as the oracle of the content.
std::optional<testing::SymbolReading> ZintReading(const std::string& options,
                                                  const std::string& data,
                                                  const std::filesystem::path& dir) {
  if (!testing::kHaveZbar) return std::nullopt;  // no commands to run
  const std::filesystem::path file = dir / "zint.png";
  std::filesystem::remove(file);
  if (!testing::CommandOutput("zint " + options + " --scale=4 --quietzones -o " +
                              ShellQuoted(file) + " -d " + ShellQuoted(data) + " >/dev/null 2>&1"))
    return std::nullopt;
  const std::optional<gfx::Bitmap> picture = ReadImageWithStb(file);
  if (!picture) return std::nullopt;
  return ReadGs1WithZxing(*picture);
}

// A build without the 2D symbol's library (Windows) refuses it in Italian, drawing nothing.
bool RefusedWithoutLibrary(Symbology kind) {
  const bool qr = kind == Symbology::Gs1Qr;
  if (qr ? HaveQrCode() : HaveDataMatrix()) return false;
  Drawing d;
  const Error error = DrawGs1Symbol(kind, SettingsFor(kind), {}, "5901234123457", false, &d);
  EXPECT_TRUE(error);
  EXPECT_EQ(error.message(),
            qr ? "I codici QR non sono disponibili in questa versione del programma"
               : "I codici GS1 DataMatrix non sono disponibili in questa versione "
                 "del programma");
  EXPECT_TRUE(d.Rects.empty());
  return true;
}

struct Case {
  const char* typed;
  const char* content;  // what a reader transmits, '|' for the group separator
  const char* zint;     // zint's data for the same symbol
};

std::string Separated(std::string s) {
  for (char& c : s)
    if (c == '|') c = GS;
  return s;
}

void ExpectReadsBack(Symbology kind, const Case& c, const char* identifier, const char* zbarType,
                     const std::string& zintOptions, const Gs1Options& options = {}) {
  SCOPED_TRACE(c.typed);
  const gfx::Bitmap picture = RasterizeDrawing(Drawn(kind, c.typed, options));
  const std::string expected = Separated(c.content);
  if (testing::kHaveZxing) {
    const std::optional<testing::SymbolReading> read = ReadGs1WithZxing(picture);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Identifier, identifier);
    EXPECT_EQ(read->Text, expected);
  }
  if (!testing::kHaveZbar) return;
  const std::filesystem::path dir = testing::FreshTestFolder("gs1");
  if (zbarType) {
    const std::optional<testing::ZbarReading> zbar =
        ReadWithZbar(WrittenBmp(picture, dir / "a.bmp"));
    ASSERT_TRUE(zbar.has_value());
    EXPECT_EQ(zbar->Type, zbarType);
    EXPECT_EQ(zbar->Text, expected);
  }
  if (testing::kHaveZxing) {
    const std::optional<testing::SymbolReading> zint = ZintReading(zintOptions, c.zint, dir);
    ASSERT_TRUE(zint.has_value()) << "zint " << zintOptions << " " << c.zint;
    EXPECT_EQ(zint->Identifier, identifier);
    EXPECT_EQ(zint->Text, expected);
  }
}

TEST(Itf14, ReadsBackAsTheGtinWithEveryBearer) {
  const Case cases[] = {
      // A GTIN-13: indicator 0 in front, the same item; zint takes 13 digits and adds the
      // check digit itself
      {"5901234123457", "05901234123457", "0590123412345"},
      {"15400141288763", "15400141288763", "1540014128876"},
      {"(01)05901234123457", "05901234123457", "0590123412345"},
      {"00000000000000", "00000000000000", "0000000000000"},
      {"98765432109879", "98765432109879", "9876543210987"},
  };
  for (ItfBearer bearer : {ItfBearer::Frame, ItfBearer::TopBottom, ItfBearer::None}) {
    Gs1Options options;
    options.Bearer = bearer;
    for (const Case& c : cases)
      ExpectReadsBack(Symbology::Itf14, c, "]I1", "I2/5", "-b 89", options);
  }
}

TEST(Itf14, InvalidInputIsRefusedWithItsReason) {
  const std::pair<const char*, const char*> cases[] = {
      {"154001412887", "ITF-14: servono 13 o 14 cifre, ce ne sono 12"},
      {"154001412887631", "ITF-14: servono 13 o 14 cifre, ce ne sono 15"},
      {"15400141288764",
       "ITF-14: cifra di controllo errata: l'ultima cifra dovrebbe essere 3, non 4"},
      {"1540014128A76", "ITF-14: sono ammesse solo cifre, contiene «A»"},
      {"(01)05901234123457(10)L1", "ITF-14: porta solo il GTIN (01)"},
      {"(01)05901234123458", "AI (01): cifra di controllo errata"},
      {"", "ITF-14: servono 13 o 14 cifre, ce ne sono 0"},
  };
  for (const auto& [typed, message] : cases) {
    SCOPED_TRACE(typed);
    Drawing d;
    d.Width = -1;
    const Error error =
        DrawGs1Symbol(Symbology::Itf14, SettingsFor(Symbology::Itf14), {}, typed, false, &d);
    ASSERT_TRUE(error);
    EXPECT_NE(error.message().find(message), std::string::npos) << error.message();
    EXPECT_EQ(d.Width, -1);  // nothing drawn
  }
}

TEST(Itf14, GeometryAsGs1GivesIt) {
  // Exact (a vector file): X 1.016 mm, wide elements 2.5X, 31.75 mm bars, 10X quiet zones
  // inside a 5X frame; 14 digits of 3 narrow and 2 wide elements, start 4X, stop 4.5X.
  SymbolSettings s = SettingsFor(Symbology::Itf14);
  s.ModuleMm = 1.016;
  Drawing d;
  ASSERT_FALSE(DrawGs1Symbol(Symbology::Itf14, s, {}, "15400141288763", true, &d));
  EXPECT_DOUBLE_EQ(d.ModuleMm, 1.016);
  EXPECT_DOUBLE_EQ(d.Width, 2 * 5 + 2 * 10 + 14 * (3 + 2 * 2.5) + 4 + 4.5);
  double barsLeft = 1e9, barsRight = 0, widest = 0, narrowest = 1e9;
  for (const FilledRect& r : d.Rects) {
    if (!r.Bar) continue;
    barsLeft = std::min(barsLeft, r.Area.Left);
    barsRight = std::max(barsRight, r.Area.Right);
    widest = std::max(widest, r.Area.Right - r.Area.Left);
    narrowest = std::min(narrowest, r.Area.Right - r.Area.Left);
    EXPECT_DOUBLE_EQ((r.Area.Bottom - r.Area.Top) * 1.016, 31.75);
    EXPECT_DOUBLE_EQ(r.Area.Top, 5);  // below the top bearer bar
  }
  EXPECT_DOUBLE_EQ(barsLeft, 15);
  EXPECT_DOUBLE_EQ(d.Width - barsRight, 15);
  EXPECT_DOUBLE_EQ(widest / narrowest, 2.5);
  ASSERT_EQ(d.Glyphs.size(), 1u);
  EXPECT_EQ(d.Glyphs[0].Text, u"15400141288763");
  EXPECT_GT(d.Glyphs[0].Baseline, 5 + 31.75 / 1.016 + 5);  // below the bottom bearer bar

  // The top and bottom bearers cover the quiet zones whether or not the sides are drawn.
  for (ItfBearer bearer : {ItfBearer::Frame, ItfBearer::TopBottom}) {
    Gs1Options options;
    options.Bearer = bearer;
    Drawing b;
    ASSERT_FALSE(DrawGs1Symbol(Symbology::Itf14, s, options, "15400141288763", true, &b));
    int spanning = 0;
    for (const FilledRect& r : b.Rects)
      if (!r.Bar && r.Area.Left == 0 && r.Area.Right == b.Width && r.Area.Bottom - r.Area.Top == 5)
        ++spanning;
    EXPECT_EQ(spanning, 2) << static_cast<int>(bearer);
  }

  // A raster keeps whole dots: at one dot a module the wide elements take 3 (ratio 3.0, the
  // nearest whole dots inside GS1's 2.25-3), at 2 dots 5 (2.5).
  for (const auto& [dots, ratio] :
       {std::pair{1.0, 3.0}, std::pair{2.0, 2.5}, std::pair{5.0, 2.4}}) {
    SymbolSettings r = SettingsFor(Symbology::Itf14);
    r.ModuleWidth = dots;
    ASSERT_FALSE(DrawGs1Symbol(Symbology::Itf14, r, {}, "15400141288763", false, &d));
    double wide = 0;
    for (const FilledRect& b : d.Rects)
      if (b.Bar) wide = std::max(wide, b.Area.Right - b.Area.Left);
    EXPECT_NEAR(wide, ratio, 1e-9) << dots;
  }
  Gs1Options outside;
  outside.WideRatio = 3.5;
  const Error error = DrawGs1Symbol(Symbology::Itf14, s, outside, "15400141288763", true, &d);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("va da 2,25 a 3, non 3,5"), std::string::npos);
}

TEST(Gs1_128, ReadsBackWithFnc1FirstAndAsSeparator) {
  const Case cases[] = {
      {"(01)05901234123457(17)271231(10)L1",
       "0105901234123457172712311"
       "0L1",
       "[01]05901234123457[17]271231[10]L1"},
      {"(01)05901234123457(10)ab-12(17)271231",
       "0105901234123457"
       "10ab-12|17271231",
       "[01]05901234123457[10]ab-12[17]271231"},
      {"(00)376104250021234569", "00376104250021234569", "[00]376104250021234569"},
      // (02) and (37) only on a logistic unit: with its SSCC (00).
      {"(00)376104250021234569(02)05901234123457(37)24(400)P/1",
       "00376104250021234569"
       "0205901234123457"
       "3724|400P/1",
       "[00]376104250021234569[02]05901234123457[37]24[400]P/1"},
      {"[01]05901234123457[21]x!\"%&'()*+,-./:;<=>?",
       "0105901234123457"
       "21x!\"%&'()*+,-./:;<=>?",
       "[01]05901234123457[21]x!\"%&'()*+,-./:;<=>?"},
      // Dots are data here: only a web address loses them.
      {"(01)05901234123457(10)..(21).", "010590123412345710..|21.",
       "[01]05901234123457[10]..[21]."},
  };
  for (const Case& c : cases) ExpectReadsBack(Symbology::Gs1_128, c, "]C1", "CODE-128", "-b 16");
}

// The fewest symbol characters: never longer than zint's symbol of the same data, and as short
// as the hand count where the best choice is plain.
TEST(Gs1_128, CodeSetsMakeTheShortestSymbol) {
  const std::pair<const char*, int> cases[] = {
      // start C, FNC1, 8 digit pairs, check, stop
      {"(01)05901234123457", 12},
      // start C, FNC1, 13 digit pairs, CODE B, "L", "1", check, stop
      {"(01)05901234123457(17)271231(10)L1", 20},
      // an odd run of 21 digits before letters: 10 pairs, then CODE B and "3AB"
      {"(01)05901234123457(10)123AB", 18},
  };
  for (const auto& [typed, characters] : cases) {
    SCOPED_TRACE(typed);
    Gs1Content content;
    ASSERT_FALSE(ReadGs1Content(Symbology::Gs1_128, typed, {}, &content));
    std::vector<int> input{code128::kFnc1};
    for (char ch : content.Encoded) input.push_back(ch == GS ? code128::kFnc1 : ch);
    const std::vector<int> codewords = code128::Codewords(input);
    EXPECT_EQ(static_cast<int>(codewords.size()), characters);
    EXPECT_EQ(codewords[1], 102);  // FNC1 right after the start
    if (!testing::kHaveZbar) continue;
    std::string zintData = content.HumanReadable;
    for (char& ch : zintData) ch = ch == '(' ? '[' : ch == ')' ? ']' : ch;
    // zint's picture at half its least scale: a pixel a module, quiet zones aside.
    const std::filesystem::path file = testing::FreshTestFolder("gs1") / "zint.png";
    ASSERT_TRUE(testing::CommandOutput("zint -b 16 --scale=0.5 --notext -o " + ShellQuoted(file) +
                                       " -d " + ShellQuoted(zintData)));
    const std::optional<gfx::Bitmap> zint = ReadImageWithStb(file);
    ASSERT_TRUE(zint.has_value());
    EXPECT_LE(code128::SymbolModules(codewords), zint->Width());
  }
}

TEST(Code128, EveryValueOfEachCodeSetReadsBack) {
  // Control characters (set A), the whole of set B, digit pairs 00-99 (set C) and the shifts and
  // switches between them: every value of the standard's table goes through a reader.
  std::vector<std::vector<int>> inputs(4);
  for (int c = 0; c < 32; ++c) inputs[0].push_back(c);
  for (int c = 32; c < 128; ++c) inputs[3].push_back(c);
  for (int c = 0; c < 100; ++c) {
    inputs[1].push_back('0' + c / 10);
    inputs[1].push_back('0' + c % 10);
  }
  for (int c : std::initializer_list<int>{'a', 1, 'b', 2, '1', '2', '3', '4', 'Z', 3, 4, 'q', '5',
                                          '6', '7', '8', '9', '0'})
    inputs[2].push_back(c);
  for (const std::vector<int>& input : inputs) {
    const std::vector<int> codewords = code128::Codewords(input);
    const std::vector<int> widths = code128::Widths(codewords);
    int total = 0;
    for (int w : widths) total += w;
    ASSERT_EQ(total, code128::SymbolModules(codewords));
    ASSERT_EQ(total, 11 * static_cast<int>(codewords.size()) + 2);
    // Drawn 2 pixels a module, 10 modules of quiet zone, 60 pixels high.
    const int dots = 2;
    gfx::Bitmap picture((total + 20) * dots, 60);
    int x = 10 * dots;
    for (std::size_t i = 0; i < widths.size(); ++i) {
      if (i % 2 == 0) picture.FillRect(x, 0, x + widths[i] * dots - 1, 59, gfx::kBlack);
      x += widths[i] * dots;
    }
    if (!testing::kHaveZxing) continue;
    const std::optional<testing::SymbolReading> read = ReadGs1WithZxing(picture);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Identifier, "]C0");
    EXPECT_EQ(read->Text, std::string(input.begin(), input.end()));
  }
}

TEST(Gs1_128, LimitsOfGs1AreKept) {
  // 48 data characters and no more, the separators counted.
  Gs1Content content;
  const std::string at48 = "(01)05901234123457(10)ABCDEFGHIJKLMNOPQRST(30)1234567";
  ASSERT_FALSE(ReadGs1Content(Symbology::Gs1_128, at48, {}, &content));
  EXPECT_EQ(content.Encoded.size(), 48u);
  Error error = ReadGs1Content(Symbology::Gs1_128, at48 + "5", {}, &content);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("al più 48 caratteri di dati, separatori compresi, ce ne sono 49"),
            std::string::npos);
  // 165 mm with the quiet zones: at X 1.016 mm this string is too long, at 0.339 mm it fits.
  SymbolSettings s = SettingsFor(Symbology::Gs1_128);
  Drawing d;
  ASSERT_FALSE(DrawGs1Symbol(Symbology::Gs1_128, s, {}, at48, false, &d));
  EXPECT_LE(d.Width * d.ModuleMm, 165);
  s.ModuleWidth = 12;
  d = {};
  error = DrawGs1Symbol(Symbology::Gs1_128, s, {}, at48, false, &d);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("oltre i 165 mm ammessi"), std::string::npos) << error.message();
  EXPECT_TRUE(d.Rects.empty());
}

TEST(Gs1_128, QuietZonesBarsAndTheLineWithTheAis) {
  SymbolSettings s = SettingsFor(Symbology::Gs1_128);
  s.ModuleMm = 0.495;
  s.HeightMm = 20;
  Drawing d;
  ASSERT_FALSE(DrawGs1Symbol(Symbology::Gs1_128, s, {}, "(01)05901234123457(10)L1", true, &d));
  double left = 1e9, right = 0;
  for (const FilledRect& r : d.Rects) {
    left = std::min(left, r.Area.Left);
    right = std::max(right, r.Area.Right);
    EXPECT_DOUBLE_EQ((r.Area.Bottom - r.Area.Top) * 0.495, 20);
  }
  EXPECT_DOUBLE_EQ(left, 10);
  EXPECT_DOUBLE_EQ(d.Width - right, 10);
  ASSERT_EQ(d.Glyphs.size(), 1u);
  EXPECT_EQ(d.Glyphs[0].Text, u"(01)05901234123457(10)L1");
}

TEST(Gs1Qr, DigitalLinkReadsBackWithItsQuietZone) {
  if (RefusedWithoutLibrary(Symbology::Gs1Qr)) return;
  const Case cases[] = {
      {"(01)05901234123457", "https://id.gs1.org/01/05901234123457",
       "https://id.gs1.org/01/05901234123457"},
      {"5901234123457", "https://id.gs1.org/01/05901234123457",
       "https://id.gs1.org/01/05901234123457"},
      {"(01)05901234123457(17)271231(10)L1(21)S/7",
       "https://id.gs1.org/01/05901234123457/10/L1/21/S%2F7?17=271231",
       "https://id.gs1.org/01/05901234123457/10/L1/21/S%2F7?17=271231"},
  };
  for (const Case& c : cases) ExpectReadsBack(Symbology::Gs1Qr, c, "]Q1", "QR-Code", "-b 58");
  Gs1Options own;
  own.Resolver = "https://qr.example.it/";
  ExpectReadsBack(
      Symbology::Gs1Qr,
      {"(01)05901234123457(3103)000500", "https://qr.example.it/01/05901234123457?3103=000500",
       "https://qr.example.it/01/05901234123457?3103=000500"},
      "]Q1", "QR-Code", "-b 58", own);
}

TEST(Gs1DataMatrix, ReadsBackWithFnc1First) {
  if (RefusedWithoutLibrary(Symbology::Gs1DataMatrix)) return;
  const Case cases[] = {
      {"(01)05901234123457(17)271231(10)L1",
       "0105901234123457172712311"
       "0L1",
       "[01]05901234123457[17]271231[10]L1"},
      {"(01)05901234123457(10)ab-12(21)S/7",
       "0105901234123457"
       "10ab-12|21S/7",
       "[01]05901234123457[10]ab-12[21]S/7"},
      {"(00)376104250021234569(02)05901234123457(37)1200(400)ORD-1",
       "00376104250021234569"
       "0205901234123457"
       "371200|400ORD-1",
       "[00]376104250021234569[02]05901234123457[37]1200[400]ORD-1"},
      {"(01)05901234123457(10)..(21).", "010590123412345710..|21.",
       "[01]05901234123457[10]..[21]."},
  };
  // zbarimg reads no Data Matrix: zxing-cpp and zint only.
  for (const Case& c : cases)
    ExpectReadsBack(Symbology::Gs1DataMatrix, c, "]d2", nullptr, "-b 71 --gs1");
}

TEST(Gs1Matrix, ModulesAreSquaresInsideTheQuietZone) {
  for (const auto& [kind, quiet] :
       {std::pair{Symbology::Gs1Qr, 4.0}, std::pair{Symbology::Gs1DataMatrix, 1.0}}) {
    if (RefusedWithoutLibrary(kind)) continue;
    SymbolSettings s = SettingsFor(kind);
    s.ModuleMm = 0.5;
    Gs1Options bare;
    bare.MatrixText = false;
    Drawing d;
    ASSERT_FALSE(DrawGs1Symbol(kind, s, bare, "(01)05901234123457(10)L1", true, &d));
    EXPECT_DOUBLE_EQ(d.ModuleMm, 0.5);
    EXPECT_EQ(d.Width, d.Height);  // square symbols
    EXPECT_TRUE(d.Glyphs.empty());
    double left = 1e9, top = 1e9, right = 0, bottom = 0;
    for (const FilledRect& r : d.Rects) {
      EXPECT_DOUBLE_EQ(r.Area.Right - r.Area.Left, 1);
      EXPECT_DOUBLE_EQ(r.Area.Bottom - r.Area.Top, 1);
      left = std::min(left, r.Area.Left);
      top = std::min(top, r.Area.Top);
      right = std::max(right, r.Area.Right);
      bottom = std::max(bottom, r.Area.Bottom);
    }
    EXPECT_DOUBLE_EQ(left, quiet);
    EXPECT_DOUBLE_EQ(top, quiet);
    EXPECT_DOUBLE_EQ(d.Width - right, quiet);
    EXPECT_DOUBLE_EQ(d.Height - bottom, quiet);
  }
}

// In the gs1 layout a 2D symbol has its element string under it, an element on each line; the
// symbol stays on whole modules, its quiet zone clear, centred over the lines. The screen layout
// draws no line.
TEST(Gs1Matrix, TheElementStringStandsUnderTheSymbolInTheGs1Layout) {
  for (const auto& [kind, quiet] :
       {std::pair{Symbology::Gs1Qr, 4.0}, std::pair{Symbology::Gs1DataMatrix, 1.0}}) {
    if (RefusedWithoutLibrary(kind)) continue;
    SymbolSettings s = SettingsFor(kind);
    s.ModuleMm = 0.5;
    Gs1Options bare;
    bare.MatrixText = false;
    Drawing alone, d;
    ASSERT_FALSE(DrawGs1Symbol(kind, s, bare, "(01)05901234123457(10)L1", true, &alone));
    ASSERT_FALSE(DrawGs1Symbol(kind, s, {}, "(01)05901234123457(10)L1", true, &d));
    ASSERT_EQ(d.Glyphs.size(), 2u);
    EXPECT_EQ(d.Glyphs[0].Text, u"(01) 05901234123457");
    EXPECT_EQ(d.Glyphs[1].Text, u"(10) L1");
    const double shift = (d.Width - alone.Width) / 2;
    EXPECT_EQ(shift, std::round(shift));  // whole modules
    EXPECT_GE(shift, 0);
    ASSERT_EQ(d.Rects.size(), alone.Rects.size());
    for (std::size_t i = 0; i < d.Rects.size(); ++i) {
      EXPECT_DOUBLE_EQ(d.Rects[i].Area.Left, alone.Rects[i].Area.Left + shift);
      EXPECT_DOUBLE_EQ(d.Rects[i].Area.Top, alone.Rects[i].Area.Top);
    }
    for (const GlyphRun& g : d.Glyphs) {
      EXPECT_GT(g.Baseline, alone.Height);  // below the quiet zone
      EXPECT_LE(g.Baseline, d.Height);
      EXPECT_GE(g.X, 0);
    }
    s.Layout = SymbolLayout::Screen;
    Drawing screen;
    ASSERT_FALSE(DrawGs1Symbol(kind, s, {}, "(01)05901234123457(10)L1", false, &screen));
    EXPECT_TRUE(screen.Glyphs.empty());
    EXPECT_EQ(screen.Width, screen.Height);
  }
}

TEST(Gs1Symbols, InvalidElementStringsDrawNothing) {
  const std::tuple<Symbology, const char*, const char*> cases[] = {
      {Symbology::Gs1_128, "(01)05901234123458", "AI (01): cifra di controllo errata"},
      {Symbology::Gs1_128, "(05)1", "AI (05) non gestito"},
      {Symbology::Gs1Qr, "(410)5901234123457", "serve il GTIN (01) o l'SSCC (00)"},
      {Symbology::Gs1Qr, "(01)05901234123457(17)271332", "AI (17): data non valida"},
      {Symbology::Gs1Qr, "(01)05901234123457(10)..(21)X",
       "AI (10): un valore «..» si perde negli indirizzi web"},
      {Symbology::Gs1DataMatrix, "(01)05901234123457(10)", "AI (10): manca il dato"},
      {Symbology::Gs1DataMatrix, "05901234123", "Non è un GTIN"},
  };
  for (const auto& [kind, typed, message] : cases) {
    SCOPED_TRACE(typed);
    Drawing d;
    const Error error = DrawGs1Symbol(kind, SettingsFor(kind), {}, typed, false, &d);
    ASSERT_TRUE(error);
    EXPECT_NE(error.message().find(message), std::string::npos) << error.message();
    EXPECT_TRUE(d.Rects.empty());
  }
  Gs1Options bad;
  bad.Resolver = "id.gs1.org";
  Drawing d;
  EXPECT_TRUE(DrawGs1Symbol(Symbology::Gs1Qr, SettingsFor(Symbology::Gs1Qr), bad, "5901234123457",
                            false, &d));
  SymbolSettings tiny = SettingsFor(Symbology::Gs1_128);
  tiny.ModuleWidth = 0.5;
  const Error error = DrawGs1Symbol(Symbology::Gs1_128, tiny, {}, "5901234123457", false, &d);
  ASSERT_TRUE(error);
  EXPECT_NE(error.message().find("più stretto di un punto"), std::string::npos);
}

}  // namespace
}  // namespace codicebarre
