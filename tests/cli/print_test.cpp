// Print-grade pictures from the real codicebarre-cli: the gs1 layout read by decoders we did not
// write, margins and module measured from the pixels, resolution and depth read back from the
// files by ImageMagick, bar-width reduction, and the refusals of the physical options.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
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

TEST_F(Print, Gs1PicturesScanAndHoldTheirGeometryResolutionAndDepth) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs ImageMagick and zbarimg; scripts/windows.sh compares these pictures "
                    "with the Linux build's byte for byte";
  struct Case {
    std::string code;
    std::vector<std::string> size;  // the options that choose the module
    int dpi;
    int dots;  // module width expected, in whole dots
    const char* file;
    int depth;  // 0: the format's default
    int fileDepth;
  } cases[] = {
      {"4006381333931", {"--magnification", "80"}, 300, 3, "a.bmp", 1, 1},     // 0.264 mm
      {"96385074", {"--magnification", "100"}, 203, 3, "b.png", 8, 8},         // 0.330 mm
      {"036000291452", {"--magnification", "200"}, 600, 16, "c.png", 1, 1},    // 0.660 mm
      {"4006381333931", {"--x", "0,33", "--marks"}, 300, 4, "d.bmp", 24, 24},  // decimal comma
      {"96385074", {"--marks"}, 96, 1, "e.bmp", 8, 8},                         // nominal at 96 dpi
      {"5901234123457", {"--x", "0.33"}, 600, 8, "f.png", 24, 24},
      {"96385074", {"--magnification", "80"}, 600, 6, "g.png", 0, 8},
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
    // The module is a whole number of dots: 80 % at 300 dpi comes out as 77 %, and says so.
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
    const bool ean13 = c.code.size() > 8;
    EXPECT_EQ(picture->Width(), (ean13 ? 113 : 81) * c.dots);
    const auto zxing = testing::DecodeWithZxing(*picture, picture->Width() < 1200);
    ASSERT_TRUE(zxing);
    EXPECT_TRUE(testing::SameNumber(*zxing, c.code)) << *zxing;
    const auto zbar = testing::DecodeWithZbar(file);
    ASSERT_TRUE(zbar);
    EXPECT_TRUE(testing::SameNumber(*zbar, c.code)) << *zbar;

    // Across the bars: light margins of at least 11X / 7X (7X / 7X), the start guard's bar and
    // space one module each.
    const std::vector<DarkRun> bars = DarkRuns(*picture, picture->Height() / 3);
    ASSERT_GE(bars.size(), 2u);
    const int left = bars.front().from;
    const int right = picture->Width() - (bars.back().from + bars.back().width);
    EXPECT_GE(left, (ean13 ? 11 : 7) * c.dots);
    EXPECT_GE(right, 7 * c.dots);
    EXPECT_EQ(bars[0].width, c.dots);
    EXPECT_EQ(bars[1].from - bars[0].from - bars[0].width, c.dots);
    EXPECT_EQ(bars.back().width, c.dots);

    // Ordinary bars at the nominal height (22.85 mm or 18.23 mm scaled with X), the guards 5X
    // further; just under the ordinary bars, at least half a module of nothing but the six
    // guard bars.
    const double nominal = (ean13 ? 22.85 : 18.23) / 0.33 * c.dots;
    const int ordinary = DarkFromTop(*picture, bars[2].from);  // first bar after the start guard
    EXPECT_NEAR(ordinary, nominal, 1.0);
    EXPECT_NEAR(DarkFromTop(*picture, bars[0].from), nominal + 5 * c.dots, 1.0);
    for (int y = ordinary; y < ordinary + std::max(1, c.dots / 2); ++y) {
      const std::vector<DarkRun> guards = DarkRuns(*picture, y);
      ASSERT_EQ(guards.size(), 6u) << "row " << y;
      for (const DarkRun& g : guards) EXPECT_EQ(g.width, c.dots);
    }
  }
}

TEST_F(Print, ReductionNarrowsEveryBarByWholeDotsAndLeavesOne) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs ImageMagick and zbarimg; scripts/windows.sh compares these pictures "
                    "with the Linux build's byte for byte";
  const auto draw = [&](const std::string& name, std::vector<std::string> extra) {
    std::vector<std::string> args = {
        "--layout", "gs1",     "--dpi", "600",      "--x",
        "0.33",     "--depth", "1",     "--output", (dir_ / name).string()};
    args.insert(args.end(), extra.begin(), extra.end());
    args.emplace_back("4006381333931");
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    return testing::ReadImageWithMagick(dir_ / name);
  };
  const auto plain = draw("plain.bmp", {});
  const auto reduced = draw("reduced.bmp", {"--reduction", "0.0847"});  // 2 dots at 600 dpi
  const auto extreme = draw("extreme.bmp", {"--reduction", "5"});
  ASSERT_TRUE(plain && reduced && extreme);
  const int y = plain->Height() / 3;
  const std::vector<DarkRun> before = DarkRuns(*plain, y);
  const std::vector<DarkRun> after = DarkRuns(*reduced, y);
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].width, before[i].width - 2) << i;
    EXPECT_EQ(after[i].from, before[i].from + 1) << i;  // the bar keeps its centre
  }
  const std::vector<DarkRun> thinnest = DarkRuns(*extreme, y);
  ASSERT_EQ(thinnest.size(), before.size());
  for (const DarkRun& run : thinnest) EXPECT_EQ(run.width, 1);
  const auto zbar = testing::DecodeWithZbar(dir_ / "reduced.bmp");
  EXPECT_EQ(zbar, "4006381333931");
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
