// Label printers' languages through the real codicebarre-cli: ZPL (Z64, ASCII repeat counts,
// plain hex), TSPL and EPL2 jobs read back by a decoder of their own in Python (zlib, base64 and
// binascii's CRC-16, not the program's code) into pictures zxing-cpp reads, X measured in the
// head's dots; the job's settings and copies as the printer's commands; the polarity of each
// language pinned by a fixture written from its maker's manual.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;
using testing::Slurp;

const fs::path kJobs = CODICEBARRE_LABEL_JOBS_DIR;

struct Decoded {
  int status = -1;
  std::string error;
  std::map<std::string, std::string> settings;
  struct Label {
    gfx::Bitmap picture;
    int copies = 0;
  };
  std::vector<Label> labels;
};

gfx::Bitmap ReadPbm(const fs::path& file) {
  const std::string bytes = Slurp(file);
  std::istringstream in(bytes);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  gfx::Bitmap b(w, h);
  const std::size_t at = static_cast<std::size_t>(in.tellg());
  const int rowBytes = (w + 7) / 8;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (static_cast<unsigned char>(bytes[at + y * rowBytes + x / 8]) & (0x80u >> (x % 8)))
        b.SetPixel(x, y, gfx::kBlack);
  return b;
}

Decoded Decode(const std::string& language, const fs::path& job, const fs::path& dir) {
  Decoded d;
  using testing::ShellQuote;
  const testing::ProcessResult r = testing::RunShell(
      "/usr/bin/python3 " + ShellQuote((kJobs / "decode.py").string()) + " " + language + " " +
      ShellQuote(job.string()) + " " + ShellQuote((dir / "label").string()));
  d.status = r.status;
  d.error = r.err;
  std::istringstream lines(r.out);
  std::string word;
  while (lines >> word) {
    if (word == "settings") {
      std::string rest;
      std::getline(lines, rest);
      std::istringstream kv(rest);
      std::string pair;
      while (kv >> pair) {
        const std::size_t eq = pair.find('=');
        d.settings[pair.substr(0, eq)] = pair.substr(eq + 1);
      }
    } else if (word == "label") {
      int n = 0, w = 0, h = 0, copies = 0;
      lines >> n >> w >> h >> copies;
      d.labels.push_back({ReadPbm(dir / ("label-" + std::to_string(n) + ".pbm")), copies});
    }
  }
  return d;
}

// The narrowest dark run across the picture's middle row: the module in dots.
int NarrowestBar(const gfx::Bitmap& b) {
  const int y = b.Height() / 3;
  int narrowest = 1 << 30;
  for (int x = 0; x < b.Width();) {
    if (b.Pixel(x, y).r >= 128) {
      ++x;
      continue;
    }
    const int from = x;
    while (x < b.Width() && b.Pixel(x, y).r < 128) ++x;
    narrowest = std::min(narrowest, x - from);
  }
  return narrowest;
}

TEST(LabelJobs, EveryLanguageReadsBackAtTheHeadsDots) {
  if (!testing::kHaveShell) GTEST_SKIP() << "the decoder is a Python script";
  struct Case {
    std::string language;
    std::vector<std::string> extra;
    std::string dpi;
    int width, height, module;  // the label in dots and X in dots
  } cases[] = {
      {"zpl", {}, "203", 400, 240, 3},
      {"zpl", {"--zpl-compress", "rle"}, "203", 400, 240, 3},
      {"zpl", {"--zpl-compress", "none"}, "300", 600, 360, 4},
      {"tspl", {}, "203", 400, 240, 3},
      {"epl", {}, "300", 600, 360, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + c.dpi + (c.extra.empty() ? "" : " " + c.extra[1]));
    const fs::path dir = testing::FreshTestFolder("label-jobs");
    const fs::path job = dir / ("rotolo." + c.language);
    std::vector<std::string> args = {"-f",      c.language,   "--dpi",         c.dpi,
                                     "--label", "50x30",      "--copies",      "2",
                                     "-o",      job.string(), "5901234123457", "4006381333931"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const testing::ProcessResult run = RunCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(std::to_string(c.module) + " punti"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("4 etichette"), std::string::npos) << run.err;
    const Decoded d = Decode(c.language, job, dir);
    ASSERT_EQ(d.status, 0) << d.error;
    // One format a label, its copies printed by the printer.
    ASSERT_EQ(d.labels.size(), 2u);
    const char* numbers[] = {"5901234123457", "4006381333931"};
    for (std::size_t i = 0; i < 2; ++i) {
      const gfx::Bitmap& p = d.labels[i].picture;
      EXPECT_EQ(d.labels[i].copies, 2);
      EXPECT_GE(p.Width(), c.width);
      EXPECT_LT(p.Width(), c.width + 8);
      EXPECT_EQ(p.Height(), c.height);
      EXPECT_EQ(NarrowestBar(p), c.module);
      if (testing::kHaveZxing) {
        EXPECT_EQ(testing::DecodeWithZxing(p), numbers[i]);
      }
    }
    if (c.language == "zpl" && c.extra.empty()) {
      // Z64 keeps a 50 x 30 mm EAN-13 label at 203 dpi well under 3 kB.
      EXPECT_LT(fs::file_size(job), 2u * 3000u);
      EXPECT_EQ(d.settings.at("MN"), "Y");
    }
  }
}

// A label printer's dots are painted two-colour and deflated a row at a time: whatever the
// language and the compression, each label read back (by Python's zlib, not ours) is the 1-bit
// BMP page of the same label at the head's resolution, dot for dot: names and prices, a QR Code
// beside the symbol, a width that is no whole number of bytes.
TEST(LabelJobs, EveryLanguageHoldsTheDotsOfTheLabelsOneBitPage) {
  if (!testing::kHaveShell) GTEST_SKIP() << "the decoder is a Python script";
  const fs::path dir = testing::FreshTestFolder("label-dots");
  const fs::path list = dir / "list.csv";
  std::ofstream(list) << "ean;nome;prezzo\n5901234123457;Caffè macinato;3,49\n"
                         "96385074;Latte intero;0,99\n036000291452;Tè;12\n";
  struct Case {
    std::string dpi, deviceDpi, label;
    std::vector<std::string> extra;
  } cases[] = {
      {"203", "203.2", "50.5x30", {"--text-columns", "nome,prezzo"}},
      // The head's dots per inch as the program works them out, 12 and 24 dots a millimetre
      // times 25,4 (not the nearest double to 304,8 and 609,6).
      {"300", "304.79999999999995", "70x30", {"--with-qr"}},
      {"600", "609.5999999999999", "38x25", {"--text-columns", "nome"}},
      // Rows of 296 bytes: a row repeated is a copy longer than deflate's longest, 258.
      {"600", "609.5999999999999", "100x30", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi + " dpi, " + c.label);
    std::vector<std::string> common = {"-q", "--label", c.label, "-b", list.string()};
    common.insert(common.end(), c.extra.begin(), c.extra.end());
    std::vector<std::string> page = common;
    for (const char* a : {"--dpi", c.deviceDpi.c_str(), "-f", "bmp", "--depth", "1", "-o"})
      page.push_back(a);
    page.push_back((dir / ("page-" + c.dpi + ".bmp")).string());
    const testing::ProcessResult pages = RunCli(page);
    ASSERT_EQ(pages.status, 0) << pages.err;
    std::vector<std::string> expected;
    for (int n = 1; n <= 3; ++n) {
      const fs::path one = dir / ("page-" + c.dpi + "-" + std::to_string(n) + ".bmp");
      const Decoded d = Decode("bmp", one, dir);
      ASSERT_EQ(d.status, 0) << d.error;
      expected.push_back(Slurp(dir / "label-0.pbm"));
    }
    const std::pair<std::string, std::string> jobs[] = {
        {"zpl", "z64"}, {"zpl", "rle"}, {"zpl", "none"}, {"tspl", ""}, {"epl", ""}};
    for (const auto& [language, compression] : jobs) {
      SCOPED_TRACE(language + " " + compression);
      std::vector<std::string> args = common;
      for (const char* a : {"--dpi", c.dpi.c_str(), "-f", language.c_str()}) args.push_back(a);
      if (!compression.empty()) {
        args.push_back("--zpl-compress");
        args.push_back(compression);
      }
      const fs::path job = dir / ("job." + language);
      args.push_back("-o");
      args.push_back(job.string());
      const testing::ProcessResult run = RunCli(args);
      ASSERT_EQ(run.status, 0) << run.err;
      const Decoded d = Decode(language, job, dir);
      ASSERT_EQ(d.status, 0) << d.error;
      ASSERT_EQ(d.labels.size(), 3u);
      for (int n = 0; n < 3; ++n)
        EXPECT_TRUE(Slurp(dir / ("label-" + std::to_string(n) + ".pbm")) == expected[n])
            << "label " << n + 1;
      // At 203 dpi each 50 x 30 mm label with its two lines stays within 3 kB.
      if (compression == "z64" && c.dpi == "203") {
        EXPECT_LT(fs::file_size(job), 3u * 3000u);
      }
    }
  }
}

TEST(LabelJobs, DarknessSpeedAndMediaAreTheLanguagesCommands) {
  if (!testing::kHaveShell) GTEST_SKIP() << "the decoder is a Python script";
  struct Case {
    std::string language;
    std::string media;
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"zpl", "mark", {{"SD", "12"}, {"PR", "4"}, {"MN", "M"}, {"PW", "400"}, {"LL", "240"}}},
      {"zpl", "continuous", {{"MN", "N"}}},
      {"tspl",
       "gap",
       {{"SIZE", "50mm,30mm"},
        {"GAP", "3mm,0mm"},
        {"DENSITY", "12"},
        {"SPEED", "4"},
        {"DIRECTION", "0"}}},
      {"tspl", "mark", {{"BLINE", "3mm,0mm"}}},
      {"epl", "gap", {{"q", "400"}, {"Q", "240,24"}, {"D", "12"}, {"S", "4"}}},
      {"epl", "mark", {{"Q", "240,B24"}}},
      {"epl", "continuous", {{"Q", "240,0"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language + " " + c.media);
    const fs::path dir = testing::FreshTestFolder("label-settings");
    const fs::path job = dir / "job";
    const testing::ProcessResult run =
        RunCli({"-q", "-f", c.language, "--dpi", "203", "--label", "50x30", "--darkness", "12",
                "--speed", "4", "--media", c.media, "-o", job.string(), "5901234123457"});
    ASSERT_EQ(run.status, 0) << run.err;
    const Decoded d = Decode(c.language, job, dir);
    ASSERT_EQ(d.status, 0) << d.error;
    for (const auto& [key, value] : c.expected) {
      ASSERT_TRUE(d.settings.count(key)) << key;
      EXPECT_EQ(d.settings.at(key), value) << key;
    }
  }
}

// The manuals' own pictures: EPL's 16 x 16 box from Zebra's note on GW (1 = white, 0 = black),
// ZPL's triangle from the programming guide whole and with its commas (a set bit black), and a
// 16 x 2 TSPL BITMAP (TSC's manual: 0 = black).
TEST(LabelJobs, TheManualsExamplesPinEachLanguagesPolarity) {
  if (!testing::kHaveShell) GTEST_SKIP() << "the decoder is a Python script";
  const fs::path dir = testing::FreshTestFolder("label-fixtures");
  const Decoded box = Decode("epl", kJobs / "gw_box.epl", dir);
  ASSERT_EQ(box.status, 0) << box.error;
  ASSERT_EQ(box.labels.size(), 1u);
  const gfx::Bitmap& b = box.labels[0].picture;
  ASSERT_EQ(b.Width(), 16);
  ASSERT_EQ(b.Height(), 16);
  for (int i = 0; i < 16; ++i) {
    EXPECT_LT(b.Pixel(i, 0).r, 128);   // the top edge black
    EXPECT_LT(b.Pixel(0, i).r, 128);   // the left edge
    EXPECT_LT(b.Pixel(15, i).r, 128);  // the right edge
  }
  EXPECT_GE(b.Pixel(8, 8).r, 128);  // inside white

  const Decoded triangle = Decode("zpl", kJobs / "triangle.zpl", dir);
  ASSERT_EQ(triangle.status, 0) << triangle.error;
  ASSERT_EQ(triangle.labels.size(), 2u);
  for (const Decoded::Label& l : triangle.labels) {
    ASSERT_EQ(l.picture.Width(), 48);
    ASSERT_EQ(l.picture.Height(), 5);
    const int blackDots[] = {4, 8, 12, 20, 24};
    for (int y = 0; y < 5; ++y) {
      EXPECT_LT(l.picture.Pixel(blackDots[y] - 1, y).r, 128) << y;
      EXPECT_GE(l.picture.Pixel(blackDots[y], y).r, 128) << y;
    }
  }

  const Decoded tspl = Decode("tspl", kJobs / "box.tspl", dir);
  ASSERT_EQ(tspl.status, 0) << tspl.error;
  ASSERT_EQ(tspl.labels.size(), 1u);
  EXPECT_LT(tspl.labels[0].picture.Pixel(0, 0).r, 128);
  EXPECT_GE(tspl.labels[0].picture.Pixel(8, 0).r, 128);
  EXPECT_GE(tspl.labels[0].picture.Pixel(0, 1).r, 128);
  EXPECT_LT(tspl.labels[0].picture.Pixel(8, 1).r, 128);
}

TEST(LabelJobs, BadSettingsAreRefusedBeforeAnythingIsWritten) {
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--darkness", "16", "-f", "tspl"}, "--darkness in tspl va da 0 a 15"},
      {{"--darkness", "31", "-f", "zpl"}, "--darkness vuole un numero da 0 a 30"},
      {{"--speed", "7", "-f", "epl"}, "--speed in epl va da 1 a 6"},
      {{"--media", "buco", "-f", "zpl"}, "--media vuole gap, mark o continuous"},
      {{"--zpl-compress", "lzw", "-f", "zpl"}, "--zpl-compress vuole z64, rle o none"},
      {{"--zpl-compress", "rle", "-f", "epl"}, "--zpl-compress vale per -f zpl"},
      {{"--darkness", "5", "-f", "pdf"}, "valgono per le stampanti di etichette"},
      {{"-f", "tspl", "--printer", "etichette", "-o", "x.tspl"}, "niente --output"},
      {{"-f", "zpl", "--printer=-d"}, "--printer vuole il nome di una coda di stampa"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--dpi", "203", "--label", "50x30"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("5901234123457");
    const testing::ProcessResult run = RunCli(args);
    EXPECT_EQ(run.status, 2) << c.said;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace codicebarre
