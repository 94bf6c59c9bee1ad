// Print-grade pictures from the real codicebarre-cli: the gs1 layout read by decoders we did not
// write, margins and module measured from the pixels, resolution and depth read back from the
// files by ImageMagick, bar-width reduction, and the refusals of the physical options.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/picture.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;
using testing::Slurp;

bool Dark(const gfx::Bitmap& b, int x, int y) {
  const gfx::Color c = b.Pixel(x, y);
  return c.r < 128;
}

struct DarkRun {
  int from;  // first column
  int width;
};

// The dark runs of one row, left to right.
std::vector<DarkRun> DarkRuns(const gfx::Bitmap& b, int y) {
  std::vector<DarkRun> runs;
  for (int x = 0; x < b.Width();) {
    if (!Dark(b, x, y)) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < b.Width() && Dark(b, x, y)) ++x;
    runs.push_back({from, x - from});
  }
  return runs;
}

// Rows from the top that the column is dark without a break.
int DarkFromTop(const gfx::Bitmap& b, int x) {
  int y = 0;
  while (y < b.Height() && Dark(b, x, y)) ++y;
  return y;
}

// Bits per pixel as the file's header states them.
int FileDepth(const std::string& bytes) {
  if (bytes.substr(1, 3) == "PNG") {
    const int bits = static_cast<unsigned char>(bytes[24]);
    return static_cast<unsigned char>(bytes[25]) == 2 ? 3 * bits : bits;  // colour type 2: RGB
  }
  return static_cast<unsigned char>(bytes[28]) | static_cast<unsigned char>(bytes[29]) << 8;
}

class Print : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("cb-print-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// GS1's figures of a symbol: its width with the light margins, its left light margin, in modules,
// and the ordinary bars' nominal height at 100 %.
struct Gs1Symbol {
  int modules;
  int leftMargin;
  double nominalMm;
};
constexpr Gs1Symbol kEan13{113, 11, 22.85};
constexpr Gs1Symbol kUpcA{113, 9, 22.85};  // a valid UPC-A: in its own layout
constexpr Gs1Symbol kEan8{81, 7, 18.23};

TEST_F(Print, Gs1PicturesScanAndHoldTheirGeometryResolutionAndDepth) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs ImageMagick and zbarimg; scripts/windows.sh compares these pictures "
                    "with the Linux build's byte for byte";
  struct Case {
    std::string code;
    Gs1Symbol symbol;
    std::vector<std::string> size;  // the options that choose the module
    int dpi;
    int dots;  // module width expected, in whole dots
    const char* file;
    int depth;  // 0: the format's default
    int fileDepth;
  } cases[] = {
      {"4006381333931", kEan13, {"--magnification", "80"}, 300, 4, "a.bmp", 1, 1},     // 0.339 mm
      {"96385074", kEan8, {"--magnification", "100"}, 203, 3, "b.png", 8, 8},          // 0.375 mm
      {"036000291452", kUpcA, {"--magnification", "200"}, 600, 15, "c.png", 1, 1},     // 0.635 mm
      {"4006381333931", kEan13, {"--x", "0,33", "--marks"}, 300, 4, "d.bmp", 24, 24},  // comma
      {"96385074", kEan8, {"--marks"}, 96, 1, "e.bmp", 8, 8},  // nominal at 96 dpi
      {"5901234123457", kEan13, {"--x", "0.33"}, 600, 8, "f.png", 24, 24},
      {"96385074", kEan8, {"--magnification", "80"}, 600, 7, "g.png", 0, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const fs::path file = dir_ / c.file;
    std::vector<std::string> args = {"--layout", "gs1",        "--dpi", std::to_string(c.dpi),
                                     "--output", file.string()};
    args.insert(args.end(), c.size.begin(), c.size.end());
    if (c.depth) args.insert(args.end(), {"--depth", std::to_string(c.depth)});
    args.push_back(c.code);
    const auto r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    // The module is a whole number of dots inside the GS1 range: 80 % at 300 dpi is 4 dots.
    const double percent = c.dots * 25.4 / c.dpi / 0.33 * 100;
    EXPECT_EQ(r.err.empty(), percent >= 80 && percent <= 200) << r.err;
    const std::string report = " a " + std::to_string(c.dpi) + " dpi, " + std::to_string(c.dots) +
                               (c.dots == 1 ? " punto" : " punti");
    EXPECT_NE(r.out.find(report), std::string::npos) << r.out;

    const std::string bytes = Slurp(file);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(FileDepth(bytes), c.fileDepth);
    const auto resolution = testing::Identify(file, "%x", "-units PixelsPerInch");
    ASSERT_TRUE(resolution);
    EXPECT_NEAR(std::stod(*resolution), c.dpi, 0.02) << *resolution;  // whole pixels per metre
    if (c.fileDepth == 1) {
      EXPECT_EQ(testing::Identify(file, "%k"), "2");
    }

    const auto picture = testing::ReadImageWithMagick(file);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->Width(), c.symbol.modules * c.dots);
    const auto zxing = testing::DecodeWithZxing(*picture, picture->Width() < 1200);
    ASSERT_TRUE(zxing);
    EXPECT_TRUE(testing::SameNumber(*zxing, c.code)) << *zxing;
    const auto zbar = testing::DecodeWithZbar(file);
    ASSERT_TRUE(zbar);
    EXPECT_TRUE(testing::SameNumber(*zbar, c.code)) << *zbar;

    // Across the bars: light margins of at least 11X / 7X (EAN-8 7X / 7X, a valid UPC-A in its
    // own layout 9X / 9X), the start guard's bar and space one module each.
    const bool upcA = c.code.size() == 12;
    const std::vector<DarkRun> bars = DarkRuns(*picture, picture->Height() / 3);
    ASSERT_GE(bars.size(), 2u);
    const int left = bars.front().from;
    const int right = picture->Width() - (bars.back().from + bars.back().width);
    EXPECT_GE(left, c.symbol.leftMargin * c.dots);
    EXPECT_GE(right, (upcA ? 9 : 7) * c.dots);
    EXPECT_EQ(bars[0].width, c.dots);
    EXPECT_EQ(bars[1].from - bars[0].from - bars[0].width, c.dots);
    EXPECT_EQ(bars.back().width, c.dots);

    // Ordinary bars at the nominal height (22.85 mm or 18.23 mm scaled with X), the guards 5X
    // further; just under the ordinary bars, at least half a module of nothing but the six
    // guard bars (UPC-A: ten, with the bars of its first and last characters).
    const double nominal = c.symbol.nominalMm / 0.33 * c.dots;
    // The first ordinary bar: after the start guard (UPC-A: and its first character's two bars).
    const int ordinary = DarkFromTop(*picture, bars[upcA ? 4 : 2].from);
    EXPECT_NEAR(ordinary, nominal, 1.0);
    EXPECT_NEAR(DarkFromTop(*picture, bars[0].from), nominal + 5 * c.dots, 1.0);
    for (int y = ordinary; y < ordinary + std::max(1, c.dots / 2); ++y) {
      const std::vector<DarkRun> guards = DarkRuns(*picture, y);
      ASSERT_EQ(guards.size(), upcA ? 10u : 6u) << "row " << y;
      if (!upcA) {
        for (const DarkRun& g : guards) EXPECT_EQ(g.width, c.dots);
      }
    }
  }
}

// The run of dark rows down a column through row y, [top, bottom): the bar there.
std::pair<int, int> DarkRows(const gfx::Bitmap& b, int x, int y) {
  int top = y;
  while (top > 0 && Dark(b, x, top - 1)) --top;
  int bottom = y;
  while (bottom < b.Height() && Dark(b, x, bottom)) ++bottom;
  return {top, bottom};
}

// The rest of the EAN/UPC family in the gs1 layout at 300 and 600 dpi, measured from the pixels:
// every module where --pattern puts it after the left light margin (an add-on after its gap),
// the right margin (an add-on's 5X), the ordinary bars at the nominal height, the guards 5X
// longer, an add-on's bars from under its digits down to the guards' bottom, and the line of an
// ISBN above the bars.
TEST_F(Print, TheFamilysGs1MarginsAndHeightsMeasuredFromThePixels) {
  if (!testing::kHaveMagick) GTEST_SKIP() << "needs ImageMagick";
  struct Case {
    std::vector<std::string> kind;
    std::string code;
    int left;            // light margin, modules
    int right;           // after the last bar: the symbol's margin, or an add-on's
    int guardModule;     // a module of the first guard bar
    int ordinaryModule;  // an ordinary bar is the first dark module from here
    bool title;
  } cases[] = {
      {{"-s", "upc-e"}, "01234565", 9, 7, 0, 12, false},
      {{"-s", "upc-e"}, "01234565+12", 9, 5, 0, 12, false},
      {{"-s", "upc-a"}, "036000291452", 9, 9, 0, 20, false},
      {{"-s", "upc-a"}, "036000291452+90000", 9, 5, 0, 20, false},
      {{}, "4006381333931+51299", 11, 5, 0, 12, false},
      {{"-s", "isbn"}, "978-88-06-23570-3+51299", 11, 5, 0, 12, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    for (const int dpi : {300, 600}) {
      const int dots = dpi == 300 ? 4 : 8;  // 100 %: 0.339 mm
      SCOPED_TRACE(c.code + " at " + std::to_string(dpi));
      std::vector<std::string> common = c.kind;
      common.push_back(c.code);
      std::vector<std::string> patternArgs = {"--layout", "gs1", "--pattern"};
      patternArgs.insert(patternArgs.end(), common.begin(), common.end());
      const auto pattern = RunCli(patternArgs);
      ASSERT_EQ(pattern.status, 0) << pattern.err;
      const std::string modules = pattern.out.substr(0, pattern.out.find('\n'));

      const fs::path file = dir_ / ("family" + std::to_string(n++) + ".png");
      std::vector<std::string> args = {"--layout", "gs1", "--dpi", std::to_string(dpi),
                                       "--depth",  "1",   "-o",    file.string()};
      args.insert(args.end(), common.begin(), common.end());
      const auto r = RunCli(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const auto picture = testing::ReadImageWithMagick(file);
      ASSERT_TRUE(picture);
      const bool addOn = c.code.find('+') != std::string::npos;
      EXPECT_EQ(picture->Width(), (c.left + static_cast<int>(modules.size()) + c.right) * dots);
      // Across the middle every module is as the pattern says, the margins light.
      const int y = picture->Height() / 2;
      for (int x = 0; x < c.left * dots; ++x) ASSERT_FALSE(Dark(*picture, x, y)) << x;
      for (std::size_t m = 0; m < modules.size(); ++m)
        EXPECT_EQ(Dark(*picture, (c.left + static_cast<int>(m)) * dots + dots / 2, y),
                  modules[m] == '1')
            << "module " << m;
      for (int x = (c.left + static_cast<int>(modules.size())) * dots; x < picture->Width(); ++x)
        ASSERT_FALSE(Dark(*picture, x, y)) << x;

      // Heights: 22.85 mm at 100 %, the guards 5X further.
      const double nominal = 22.85 / 0.33 * dots;
      const auto [guardTop, guardBottom] = DarkRows(*picture, (c.left + c.guardModule) * dots, y);
      const int ordinary =
          static_cast<int>(modules.find('1', static_cast<std::size_t>(c.ordinaryModule)));
      const auto [top, bottom] = DarkRows(*picture, (c.left + ordinary) * dots + dots / 2, y);
      EXPECT_NEAR(bottom - top, nominal, 1.0);
      EXPECT_EQ(top, guardTop);
      EXPECT_NEAR(guardBottom - guardTop, nominal + 5 * dots, 1.0);
      if (addOn) {
        // The add-on's start bar, its digits above it, its bottom level with the guards'.
        const std::size_t digits = c.code.size() - c.code.find('+') - 1;
        const int start = static_cast<int>(modules.size()) - (digits == 2 ? 20 : 47);
        ASSERT_EQ(modules.substr(static_cast<std::size_t>(start), 4), "1011");
        const auto [addTop, addBottom] = DarkRows(*picture, (c.left + start) * dots + dots / 2, y);
        EXPECT_EQ(addBottom, guardBottom);
        EXPECT_GE(addTop - top, 9 * dots);  // room for the add-on's digits above its bars
        EXPECT_LT(addTop - top, 11 * dots);
      }
      // The ISBN's line stands above the bars; nothing is above them otherwise.
      bool inkAbove = false;
      for (int yy = 0; yy < top && !inkAbove; ++yy)
        for (int x = 0; x < picture->Width() && !inkAbove; ++x) inkAbove = Dark(*picture, x, yy);
      EXPECT_EQ(inkAbove, c.title);
    }
  }
}

// X asked by magnification or in millimetres at three printer resolutions: whenever a whole number
// of dots puts X inside 80-200 %, the X measured from the pixels is inside, it is the whole number
// closest to the request, and the report line gives that X; otherwise the nearest, with a warning.
TEST_F(Print, XIsTheWholeNumberOfDotsInsideTheGs1RangeClosestToTheRequest) {
  if (!testing::kHaveMagick) GTEST_SKIP() << "needs ImageMagick";
  struct Case {
    int dpi;
    std::vector<std::string> size;
    int dots;  // expected module, whole dots
  } cases[] = {
      // 203 dpi: 3, 4 and 5 dots are inside (0.375 to 0.626 mm); 2 dots would be 76 %.
      {203, {"--magnification", "80"}, 3},
      {203, {"--magnification", "81"}, 3},
      {203, {"--magnification", "94"}, 3},
      {203, {"--magnification", "100"}, 3},
      {203, {"--magnification", "199"}, 5},
      {203, {"--magnification", "200"}, 5},
      {203, {"--x", "0.264"}, 3},
      {203, {"--x", "0.66"}, 5},
      // 300 dpi: 4 to 7 dots (0.339 to 0.593 mm); 3 dots would be 77 %, 8 dots 205 %.
      {300, {"--magnification", "80"}, 4},
      {300, {"--magnification", "81"}, 4},
      {300, {"--magnification", "94"}, 4},
      {300, {"--magnification", "100"}, 4},
      {300, {"--magnification", "199"}, 7},
      {300, {"--magnification", "200"}, 7},
      {300, {"--x", "0.264"}, 4},
      {300, {"--x", "0.66"}, 7},
      // 600 dpi: 7 to 15 dots (0.296 to 0.635 mm).
      {600, {"--magnification", "80"}, 7},
      {600, {"--magnification", "81"}, 7},
      {600, {"--magnification", "94"}, 7},
      {600, {"--magnification", "100"}, 8},
      {600, {"--magnification", "199"}, 15},
      {600, {"--magnification", "200"}, 15},
      {600, {"--x", "0.264"}, 7},
      {600, {"--x", "0.66"}, 15},
      // Asked outside the range: drawn as near as whole dots go, with the warning.
      {300, {"--magnification", "70"}, 3},
      {600, {"--x", "0.8"}, 19},
  };
  for (const Case& c : cases) {
    const std::string shown = std::to_string(c.dpi) + " dpi " + c.size[0] + " " + c.size[1];
    SCOPED_TRACE(shown);
    const fs::path file = dir_ / "x.bmp";
    std::vector<std::string> args = {"--layout", "gs1", "--dpi",    std::to_string(c.dpi),
                                     "--depth",  "1",   "--output", file.string()};
    args.insert(args.end(), c.size.begin(), c.size.end());
    args.push_back("4006381333931");
    const auto r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const auto picture = testing::ReadImageWithMagick(file);
    ASSERT_TRUE(picture);
    // X from the pixels: the start guard's first bar and space, and the symbol's 113 modules.
    const std::vector<DarkRun> bars = DarkRuns(*picture, picture->Height() / 3);
    ASSERT_GE(bars.size(), 2u);
    EXPECT_EQ(bars[0].width, c.dots);
    EXPECT_EQ(bars[1].from - bars[0].from - bars[0].width, c.dots);
    EXPECT_EQ(picture->Width(), 113 * c.dots);
    const double measuredMm = c.dots * 25.4 / c.dpi;
    const bool inside = measuredMm >= 0.264 - 1e-9 && measuredMm <= 0.66 + 1e-9;
    const double asked = c.size[0] == "--x" ? std::stod(c.size[1]) : std::stod(c.size[1]) * 0.0033;
    const bool askedInside = asked >= 0.264 - 1e-9 && asked <= 0.66 + 1e-9;
    EXPECT_EQ(inside, askedInside);
    char report[96];
    std::snprintf(report, sizeof report, "X = %.3f mm (%.0f %%) a %d dpi, %d punti", measuredMm,
                  measuredMm / 0.33 * 100, c.dpi, c.dots);
    std::string expected = report;
    for (char& ch : expected)
      if (ch == '.') ch = ',';
    EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("attenzione: X = ") != std::string::npos, !inside) << r.err;
  }
}

// Reductions at 300 and 600 dpi with the nominal X (4 and 8 dots): refused with status 2 when the
// narrowest bar would keep half a module or less; every accepted one narrows each bar by the
// dots the report gives, the odd dot from the right edge, and still decodes.
TEST_F(Print, ReductionIsReportedAsAchievedAndRefusedAtHalfAModule) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs ImageMagick and zbarimg; scripts/windows.sh compares these pictures "
                    "with the Linux build's byte for byte";
  struct Case {
    int dpi;
    const char* reduction;
    int dots;  // taken from each bar; -1: refused
    const char* report;
  } cases[] = {
      {300, "0.05", 1,
       "riduzione 0,085 mm a 300 dpi, 1 punto, tolto dal bordo destro di ogni barra"},
      {300, "0.0847", 1, "riduzione 0,085 mm a 300 dpi, 1 punto, tolto dal bordo destro"},
      {300, "0.13", -1, "--reduction 0,130 mm toglie 2 punti su 4 a 300 dpi"},
      {300, "0.17", -1, "toglie 2 punti su 4"},
      {300, "0.5", -1, "toglie 6 punti su 4"},
      {600, "0.0847", 2, "riduzione 0,085 mm a 600 dpi, 2 punti, 1 per bordo"},
      {600, "0.12", 3, "3 punti, 1 dal bordo sinistro e 2 dal destro di ogni barra"},
      {600, "0.15", -1, "toglie 4 punti su 8"},
      {600, "5", -1, "la barra più stretta resterebbe di metà modulo o meno"},
      {600, "0.02", 0, "riduzione 0,000 mm a 600 dpi, 0 punti"},
  };
  std::map<int, std::vector<DarkRun>> plain;
  for (const int dpi : {300, 600}) {
    const fs::path file = dir_ / ("plain-" + std::to_string(dpi) + ".bmp");
    const auto r = RunCli({"--layout", "gs1", "--dpi", std::to_string(dpi), "--depth", "1",
                           "--output", file.string(), "4006381333931"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto picture = testing::ReadImageWithMagick(file);
    ASSERT_TRUE(picture);
    plain[dpi] = DarkRuns(*picture, picture->Height() / 3);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dpi) + " dpi --reduction " + c.reduction);
    const fs::path file = dir_ / "reduced.bmp";
    fs::remove(file);
    const auto r = RunCli({"--layout", "gs1", "--dpi", std::to_string(c.dpi), "--depth", "1",
                           "--reduction", c.reduction, "--output", file.string(), "4006381333931"});
    if (c.dots < 0) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(c.report), std::string::npos) << r.err;
      EXPECT_FALSE(fs::exists(file));
      continue;
    }
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(c.report), std::string::npos) << r.out;
    EXPECT_EQ(r.err.find("meno di mezzo punto") != std::string::npos, c.dots == 0) << r.err;
    const auto picture = testing::ReadImageWithMagick(file);
    ASSERT_TRUE(picture);
    const std::vector<DarkRun> after = DarkRuns(*picture, picture->Height() / 3);
    const std::vector<DarkRun>& before = plain[c.dpi];
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      EXPECT_EQ(after[i].width, before[i].width - c.dots) << i;
      EXPECT_EQ(after[i].from, before[i].from + c.dots / 2) << i;  // the odd dot goes right
    }
    EXPECT_EQ(testing::DecodeWithZbar(file), "4006381333931");
  }
}

TEST_F(Print, ScreenLayoutKeepsItsPixelsAndTakesTheResolutionAndPhysicalSizes) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs ImageMagick and zbarimg; scripts/windows.sh compares these pictures "
                    "with the Linux build's byte for byte";
  const fs::path file = dir_ / "s.png";
  auto r = RunCli({"--dpi", "300", "--output", file.string(), "4006381333931"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("a 300 dpi, 6 punti"), std::string::npos) << r.out;
  EXPECT_NEAR(std::stod(testing::Identify(file, "%x", "-units PixelsPerInch").value_or("0")), 300,
              0.02);
  auto picture = testing::ReadImageWithMagick(file);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(*picture == testing::EnginePicture("4006381333931", 240, 6));

  // 63.5 mm at 96 dpi is 240 pixels; 0.79375 mm is 3 of them, 240 % of the nominal X.
  r = RunCli({"--height-mm", "63.5", "--x", "0.79375", "--output", file.string(), "96385074"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("X = 0,794 mm (241 %) a 96 dpi, 3 punti"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("attenzione"), std::string::npos);
  picture = testing::ReadImageWithMagick(file);
  ASSERT_TRUE(picture);
  EXPECT_TRUE(*picture == testing::EnginePicture("96385074", 240, 3));

  // Without any physical option nothing extra is said.
  r = RunCli({"--output", file.string(), "96385074"});
  EXPECT_EQ(r.out, "Dimensioni: 434x252\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Print, MagnificationsOutsideTheGs1RangeAreDrawnWithAWarning) {
  struct Case {
    const char* percent;
    bool warned;
  } cases[] = {{"75", true}, {"100", false}, {"190", false}, {"250", true}};  // 77, 103, 192, 244 %
  for (const Case& c : cases) {
    const fs::path file = dir_ / (std::string(c.percent) + ".bmp");
    const auto r = RunCli({"--layout", "gs1", "--dpi", "600", "--magnification", c.percent,
                           "--output", file.string(), "96385074"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(r.err.find("attenzione: X = ") != std::string::npos, c.warned) << c.percent << r.err;
  }
}

TEST_F(Print, ImpossibleOrContradictorySizesAreRefusedWithStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--x", "0"},
      {"--x", "0.0001"},         // less than a dot at 96 dpi
      {"--magnification", "1"},  // the same
      {"--layout", "gs1", "--dpi", "300", "--x", "0.05"},
      {"--layout", "gs1", "--x", "0.339", "--reduction", "0.17"},  // the module's only dot
      {"--x", "-0.33"},
      {"--x", "nan"},
      {"--x", "1e3"},
      {"--dpi", "0"},
      {"--dpi", "inf"},
      {"--dpi", "trecento"},
      {"--magnification", "0"},
      {"--height-mm", "-3"},
      {"--reduction", "-0.1"},
      {"--x", "0.33", "--magnification", "100"},
      {"--x", "0.33", "--module", "3"},
      {"--magnification", "100", "--module", "3"},
      {"--height", "100", "--height-mm", "20"},
      {"--depth", "4"},
      {"--layout", "print"},
      {"--check", "maybe"},
      {"--marks=yes"},
  };
  for (auto args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    args.insert(args.end(), {"--output", (dir_ / "x.bmp").string(), "4006381333931"});
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 2) << shown << r.err;
    EXPECT_EQ(r.err.rfind("codicebarre-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(dir_ / "x.bmp")) << shown;
  }
}

}  // namespace
}  // namespace codicebarre
