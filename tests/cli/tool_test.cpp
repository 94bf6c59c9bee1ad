// The real codicebarre-cli, run as a separate process: what it writes, prints and returns.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "output/file.h"
#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/picture.h"
#include "tests/support/sanitized.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"
#include "tests/support/vector_readback.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::Lines;
using testing::RunCli;
using testing::Slurp;

using testing::EnginePicture;

std::string EngineBmp(const std::string& code, int height = 240, int module = 6) {
  std::vector<std::uint8_t> bytes;
  EXPECT_FALSE(Encode(EnginePicture(code, height, module), {FileKind::Bmp}, &bytes));
  return {bytes.begin(), bytes.end()};
}

// Valid EAN-13 numbers, all different.
std::vector<std::string> Ean13Codes(int n) {
  std::vector<std::string> codes;
  for (int i = 0; i < n; ++i) {
    std::string base = "200" + std::to_string(1'000'000'000 + i * 37).substr(1);
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (base[11 - k] - '0') * (k % 2 == 0 ? 3 : 1);
    codes.push_back(base + static_cast<char>('0' + (10 - sum % 10) % 10));
  }
  return codes;
}

// Files below the folder, by relative name.
std::set<std::string> FilesIn(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.insert(fs::relative(e.path(), dir).generic_string());
  return names;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("cli");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteList(const std::string& text, const std::string& name = "list.txt") {
    std::ofstream(dir_ / name, std::ios::binary) << text;
    return dir_ / name;
  }

  fs::path dir_;
};

TEST_F(Cli, OneCodeAsBmpIsTheEnginePictureByteForByte) {
  const fs::path file = dir_ / "a.bmp";
  const auto r = RunCli({"--output", file.string(), "4006381333931"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Dimensioni: 644x252\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(file), EngineBmp("4006381333931"));
  const auto picture = testing::ReadImageWithStb(file);
  ASSERT_TRUE(picture);
  if (testing::kHaveZxing) {
    EXPECT_EQ(testing::DecodeWithZxing(*picture), "4006381333931");
  }
}

TEST_F(Cli, OneCodeAsPngHoldsTheEnginePixels) {
  for (const auto& [args, name] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"--module", "3", "--height", "120"}, "b.png"},
           {{"--module", "3", "--height", "120", "--format", "png"}, "b.img"}}) {
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--output", (dir_ / name).string(), "--", "96385074"});
    const auto r = RunCli(all);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Dimensioni: 233x132\n");
    const std::string bytes = Slurp(dir_ / name);
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(bytes[25], 0);  // grayscale
    const auto picture = testing::ReadImageWithStb(dir_ / name);
    ASSERT_TRUE(picture);
    EXPECT_TRUE(*picture == EnginePicture("96385074", 120, 3));
    if (testing::kHaveZxing) {
      EXPECT_EQ(testing::DecodeWithZxing(*picture), "96385074");
    }
  }
}

TEST_F(Cli, FirstVersionPromisesHold) {
  auto r = RunCli({"--pattern", "21000249"});
  EXPECT_EQ(r.status, 0);
  // Only the pattern: nothing is drawn, so there is no size to tell.
  EXPECT_EQ(Lines(r.out),
            (std::vector<std::string>{"10100100110011001000110100011010101011100101101100101110011"
                                      "101001010000000000000"}));
  EXPECT_TRUE(FilesIn(dir_ / "out").empty());

  // Any text as the encoder encodes it, under --check none.
  r = RunCli({"--pattern", "--quiet", "--check", "none", "--", "-1234567890128"});  // 14: EAN-13
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_EQ(Lines(r.out).size(), 1u);
  EXPECT_EQ(Lines(r.out)[0].size(), 95u);

  r = RunCli({"--output", (dir_ / "empty.bmp").string(), "--check", "none", "--", ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Dimensioni: 434x252\n");
  EXPECT_EQ(Slurp(dir_ / "empty.bmp"), EngineBmp(""));

  r = RunCli({"--quiet", "--output", (dir_ / "q.bmp").string(), "21000249"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(dir_ / "q.bmp"));

  r = RunCli({"--module", "400", "4006381333931"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("«4006381333931»: immagine troppo grande"), std::string::npos) << r.err;

  EXPECT_EQ(RunCli({"--help"}).status, 0);
  EXPECT_NE(RunCli({"--help"}).out.find("--batch"), std::string::npos);
  EXPECT_EQ(RunCli({"--version"}).out, "codicebarre-cli 1.0.0\n");
}

// SVG, PDF and EPS from --format or from the file's name, for one code and for a list; every
// file rendered back by a program we did not write and read by both decoders.
TEST_F(Cli, VectorFilesFromTheFormatOrTheNameForOneCodeAndForAList) {
  if (!testing::kHaveMagick)
    GTEST_SKIP() << "needs the Linux renderers; scripts/windows.sh compares the vector files "
                    "with the Linux build's byte for byte";
  struct Expect {
    fs::path file;
    std::string code;
    std::string start;  // the format's signature
  };
  std::vector<Expect> expected;
  const auto one = [&](std::vector<std::string> args, const std::string& name,
                       const std::string& start) {
    args.insert(args.end(), {"--output", (dir_ / name).string(), "4006381333931"});
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // A page's size in millimetres: the 644 x 252 pixels of the picture at 96 dpi.
    EXPECT_EQ(r.out, "Dimensioni: 170,39 x 66,67 mm\n");
    expected.push_back({dir_ / name, "4006381333931", start});
  };
  one({"--format", "svg"}, "a.img", "<?xml");
  one({"--format", "SVG", "--text-as-text"}, "a-testo.svg", "<?xml");
  one({}, "b.PDF", "%PDF-");
  one({}, "c.eps", "%!PS-Adobe-3.0 EPSF-3.0");
  // gs1 without --dpi: the module, the bar height and the reduction exactly as asked (at 0.330 mm
  // EAN-13 is 113 modules, 37.29 mm wide, and 3.08 mm under the bars hold the digits); with
  // --dpi, X and the height are whole dots of it. Page from pdfinfo; the page, the first bar's
  // width and the ordinary bars' height from the SVG's numbers.
  const std::string ean13 = "4006381333931", ean8 = "96385074";
  const std::string exact = "X = 0,330 mm (100 %), esatto nel file vettoriale";
  const struct Gs1Row {
    const char* name;
    std::vector<std::string> args;  // the code last
    std::string report;             // the first line printed
    double widthMm, heightMm, barMm, barHeightMm;
  } gs1Rows[] = {
      {"gs1", {"--x", "0.330", ean13}, exact, 37.29, 25.93, 0.33, 22.85},
      {"gs1-20mm", {"--x", "0.33", "--height-mm", "20", ean13}, exact, 37.29, 23.08, 0.33, 20},
      {"gs1-reduction", {"--reduction", "0.05", ean13}, exact, 37.29, 25.93, 0.28, 22.85},
      {"gs1-150",
       {"--magnification", "150", "--height-mm", "30", ean13},
       "X = 0,495 mm (150 %), esatto nel file vettoriale",
       55.935,
       30 + 1.5 * 3.08,
       0.495,
       30},
      {"gs1-ean8", {"--height-mm", "15", ean8}, exact, 26.73, 18.08, 0.33, 15},
      {"gs1-60px", {"--height", "60", ean8}, exact, 26.73, 15.875 + 3.08, 0.33, 15.875},
      // Less than a dot at 96 dpi: refused for a picture, drawn in a vector file.
      {"gs1-0.1mm", {"--height-mm", "0.1", ean8}, exact, 26.73, 3.18, 0.33, 0.1},
      // 0.33 mm is 4 dots at 300 dpi, 20 mm 236 (59 modules); the reduction is whole dots, as in
      // a picture of the same run: 0.05 mm is one dot (0.085 mm), so the bar keeps 3.
      {"gs1-300dpi",
       {"--dpi", "300", "--x", "0.33", "--height-mm", "20", "--reduction", "0.05", ean13},
       "X = 0,339 mm (103 %) a 300 dpi, 4 punti",
       113 * 4 * 25.4 / 300,
       (59 + 3.08 / 0.33) * 4 * 25.4 / 300,
       3 * 25.4 / 300,
       59 * 4 * 25.4 / 300},
  };
  for (const Gs1Row& row : gs1Rows) {
    SCOPED_TRACE(row.name);
    for (const std::string format : {"pdf", "svg"}) {
      const fs::path file = dir_ / (std::string(row.name) + "." + format);
      std::vector<std::string> args = {"--layout", "gs1", "--output", file.string()};
      args.insert(args.end(), row.args.begin(), row.args.end());
      const auto r = RunCli(args);
      EXPECT_EQ(r.status, 0) << r.err;
      // The report tells the X of the file: exact, or in whole dots of the resolution.
      EXPECT_TRUE(r.out.starts_with(row.report + "\n")) << r.out;
      if (format == "svg") {
        const auto svg = testing::SvgGeometryMm(Slurp(file));
        ASSERT_TRUE(svg.has_value());
        EXPECT_NEAR(svg->widthMm, row.widthMm, 1e-4);
        EXPECT_NEAR(svg->heightMm, row.heightMm, 1e-4);
        EXPECT_NEAR(svg->firstBarMm, row.barMm, 1e-4);
        EXPECT_NEAR(svg->shortestBarMm, row.barHeightMm, 1e-4);
        continue;
      }
      const auto page = testing::PdfPageMm(file);
      ASSERT_TRUE(page.has_value());
      EXPECT_NEAR(page->first, row.widthMm, 0.05);
      EXPECT_NEAR(page->second, row.heightMm, 0.05);
    }
  }
  expected.push_back({dir_ / "gs1.pdf", "4006381333931", "%PDF-"});
  expected.push_back({dir_ / "gs1-20mm.pdf", "4006381333931", "%PDF-"});

  const fs::path list =
      WriteList("96385074;uno.svg\n036000291452;due.pdf\n4006381333931;tre.eps\n");
  auto r =
      RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--module", "3"});
  EXPECT_EQ(r.status, 0) << r.err;
  expected.push_back({dir_ / "out" / "uno.svg", "96385074", "<?xml"});
  expected.push_back({dir_ / "out" / "due.pdf", "036000291452", "%PDF-"});
  expected.push_back({dir_ / "out" / "tre.eps", "4006381333931", "%!PS-Adobe-3.0 EPSF-3.0"});
  r = RunCli(
      {"--out-dir", (dir_ / "out").string(), "--format", "eps", "--", "96385074", "55123457"});
  EXPECT_EQ(r.status, 0) << r.err;
  expected.push_back({dir_ / "out" / "96385074.eps", "96385074", "%!PS-Adobe-3.0 EPSF-3.0"});
  expected.push_back({dir_ / "out" / "55123457.eps", "55123457", "%!PS-Adobe-3.0 EPSF-3.0"});

  for (const Expect& e : expected) {
    SCOPED_TRACE(e.file.string());
    EXPECT_TRUE(Slurp(e.file).starts_with(e.start));
    // The renderers choose by extension.
    fs::path copy = e.file;
    if (e.start == "<?xml") copy.replace_extension(".svg");
    if (e.start == "%PDF-") copy.replace_extension(".pdf");
    if (e.start.starts_with("%!PS")) copy.replace_extension(".eps");
    if (copy != e.file) fs::copy_file(e.file, copy, fs::copy_options::overwrite_existing);
    if (e.start == "<?xml") {
      EXPECT_TRUE(testing::XmllintAccepts(copy));
    }
    for (const int dpi : {150, 400}) {
      const fs::path png = dir_ / ("back-" + std::to_string(dpi) + ".png");
      const auto back = testing::RenderBack(copy, dpi, png);
      ASSERT_TRUE(back.has_value());
      const auto zxing = testing::DecodeWithZxing(*back);
      ASSERT_TRUE(zxing.has_value());
      EXPECT_TRUE(testing::SameNumber(*zxing, e.code)) << *zxing;
      const auto zbar = testing::DecodeWithZbar(png);
      ASSERT_TRUE(zbar.has_value());
      EXPECT_TRUE(testing::SameNumber(*zbar, e.code)) << *zbar;
    }
  }
  EXPECT_NE(Slurp(dir_ / "a-testo.svg").find("<text"), std::string::npos);
  EXPECT_EQ(Slurp(dir_ / "a.img").find("<text"), std::string::npos);
}

// Names Windows reserves or cannot hold, given with --output: a plain Italian refusal, nothing
// written, rather than the system's own puzzling reason.
TEST_F(Cli, WindowsNamesAtOutputAreRefusedPlainly) {
#ifndef _WIN32
  GTEST_SKIP() << "\"con.bmp\" and \"nul.png\" are ordinary names outside Windows";
#endif
  const struct {
    const char* name;
    const char* why;
  } rows[] = {
      {"con.bmp", "\"con.bmp\" è un nome riservato da Windows"},
      {"NUL.png", "\"NUL.png\" è un nome riservato da Windows"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const auto r = RunCli({"--output", (dir_ / "out" / row.name).string(), "21000249"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(row.why), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
  }
}

TEST_F(Cli, BadUsageIsOneLineAndStatusTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus", "1"},
      {"--height"},
      {"--height", "alto", "1"},
      {"--module", "6.5", "1"},
      {"--jobs", "0", "1"},
      {"--format", "gif", "1"},
      {"--format", "pdf", "--text-as-text", "1"},
      {"--output", "a.bmp", "1", "2"},
      {"--output", "a.bmp", "--out-dir", "d", "1"},
      {"--batch", "l.txt", "1"},
      {"--quiet=yes", "1"},
      {"--columns", "-1", "--batch", "l.txt"},
      {"--encoding", "latin9", "--batch", "l.txt"},
      {"--encoding", "utf-8", "1"},
      {},
      {"--quiet"},
      {"--memory", "0", "1"},
      {"--x", "100000000000", "21000249"},
      {"--module", "100000", "21000249"},
      {"--magnification", "99999999", "21000249"},
  };
  for (const auto& args : cases) {
    const auto r = RunCli(args);
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    EXPECT_EQ(r.status, 2) << shown;
    EXPECT_EQ(Lines(r.err).size(), 1u) << shown << r.err;
    EXPECT_EQ(r.err.rfind("codicebarre-cli: ", 0), 0u) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // A value is echoed as it was typed, never as the number it saturated to.
  const std::pair<std::vector<std::string>, std::string> echoed[] = {
      {{"--x", "100000000000", "21000249"}, "--x 100000000000: nessun codice ci sta"},
      {{"--x", "1000,50", "21000249"}, "--x 1000,50: nessun codice ci sta"},
      {{"--module", "100000", "21000249"}, "--module 100000: nessun codice ci sta"},
      {{"--magnification", "99999999", "21000249"}, "--magnification 99999999: nessun codice"},
      // The option given is among those the message names.
      {{"--addon-column", "3", "21000249"}, "--addon-column, --text-columns"},
      {{"--symbology-column", "2", "21000249"}, "--symbology-column"},
  };
  for (const auto& [args, message] : echoed) {
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("2147483647"), std::string::npos) << r.err;
  }
}

// One table of typed codes through the tool as a process, under the default --check warn: what
// is written, what is said, the exit status. Every file written is read back, and no row gives a
// symbol a reader takes for another number.
TEST_F(Cli, TheInputRuleRefusesWhatIsNoEanNumberAndWarnsOfAWrongCheckDigit) {
  const struct {
    const char* typed;
    const char* drawn;    // nullptr: refused, no file
    const char* message;  // on standard error; "" for none
    bool scans;
  } cases[] = {
      {"ABC", nullptr, "non è un codice EAN: contiene «A»: nessun file scritto", false},
      {"", nullptr, "non è un codice EAN: nessuna cifra: nessun file scritto", false},
      {"1234567", nullptr, "non è un codice EAN: 7 cifre: nessun file scritto", false},
      {"12345678901", nullptr, "non è un codice EAN: 11 cifre: nessun file scritto", false},
      {"40063813339312", nullptr, "non è un codice EAN: 14 cifre: nessun file scritto", false},
      {"40063 81333931", nullptr, "non è un codice EAN: contiene uno spazio", false},
      {"036000291452", "036000291452", "", true},
      {"400638133393", "400638133393",
       "attenzione: UPC-A con cifra di controllo errata: dovrebbe essere 0, non 3; oppure un "
       "EAN-13 senza cifra di controllo: 4006381333931: disegnato come è scritto",
       false},
      {"4006381333931", "4006381333931", "", true},
      {"4006381333932", "4006381333932",
       "attenzione: EAN-13 con cifra di controllo errata: dovrebbe essere 1, non 2", false},
      {" 4006381333931 ", "4006381333931", "spazi tolti prima e dopo il codice", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    const fs::path file = dir_ / "out" / "x.bmp";
    const auto r = RunCli({"--output", file.string(), "--", c.typed});
    EXPECT_EQ(r.status, c.drawn ? 0 : 1) << r.err;
    EXPECT_EQ(fs::exists(file), c.drawn != nullptr);
    if (*c.message) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;  // one line per code
    } else {
      EXPECT_EQ(r.err, "");
    }
    if (!c.drawn) continue;
    // The file is the symbol of the code as drawn, blanks aside.
    EXPECT_EQ(Slurp(file), EngineBmp(c.drawn));
    const auto picture = testing::ReadImageWithStb(file);
    ASSERT_TRUE(picture);
    if (!testing::kHaveZxing) continue;
    const std::optional<std::string> read = testing::DecodeWithZxing(*picture);
    EXPECT_EQ(read.has_value(), c.scans);
    if (read) {
      EXPECT_TRUE(testing::SameNumber(*read, c.drawn)) << *read;
    }
  }
  // --check none draws any text as before: "ABC" is the symbol of 00000000.
  const auto r = RunCli({"--check", "none", "--output", (dir_ / "abc.bmp").string(), "--", "ABC"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(dir_ / "abc.bmp"), EngineBmp("ABC"));
}

// Twelve digits under verify and add: the messages name both readings, and add says when the
// digits already were a valid UPC-A number.
TEST_F(Cli, TwelveDigitsNameBothReadings) {
  auto r = RunCli({"--check", "verify", "--pattern", "400638133393"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("dovrebbe essere 0, non 3; oppure un EAN-13 senza cifra di controllo: "
                       "4006381333931"),
            std::string::npos)
      << r.err;
  r = RunCli({"--check", "add", "--output", (dir_ / "a.bmp").string(), "036000291452"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("036000291452 è anche un UPC-A valido"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("0360002914522, un altro numero"), std::string::npos) << r.err;
  r = RunCli({"--check", "add", "--output", (dir_ / "b.bmp").string(), "400638133393"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Slurp(dir_ / "b.bmp"), EngineBmp("4006381333931"));
}

// The spreadsheet cases: a list read with the name column as the code draws nothing, and a header
// titled EAN13 is skipped rather than drawn.
TEST_F(Cli, ListsWithTheWrongColumnOrADigitInTheHeader) {
  const fs::path names = WriteList("Codice;Nome\n4006381333931;Latte\n96385074;Pane\n", "n.csv");
  auto r = RunCli({"--batch", names.string(), "--out-dir", (dir_ / "out").string(), "--columns",
                   "Nome,Codice"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(FilesIn(dir_ / "out").empty());
  EXPECT_NE(r.err.find("riga 2: «Latte»: non è un codice EAN: contiene «L»"), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("0 file scritti, 2 non riusciti, 2 codici non validi"), std::string::npos)
      << r.err;

  const fs::path titled = WriteList("EAN13;Nome\n4006381333931;latte\n96385075;pane\n", "t.csv");
  r = RunCli({"--batch", titled.string(), "--out-dir", (dir_ / "out").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(FilesIn(dir_ / "out"), (std::set<std::string>{"latte.bmp", "pane.bmp"}));
  EXPECT_NE(r.err.find("riga 1: intestazione saltata"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("riga 3: attenzione: EAN-8 con cifra di controllo errata: dovrebbe essere "
                       "4, non 5"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("2 file scritti, 0 non riusciti, 1 con cifra di controllo errata"),
            std::string::npos)
      << r.err;

  // A first row that is a code of the run's kind or of its own, though no plain EAN number, is
  // drawn, not skipped as the header; a title is still one.
  const struct {
    std::vector<std::string> args;
    std::string list;
    std::size_t drawn;
    bool header;
  } firstRows[] = {
      {{"-s", "isbn"}, "978-88-06-23570-3\n9788806235703\n", 2, false},
      {{"-s", "upc-e"}, "01234565+12\n01234565\n", 2, false},
      {{"-s", "gs1-128"}, "(01)05901234123457(10)L1\n5901234123457\n", 2, false},
      {{"--symbology-column", "2"}, "080442957X;isbn\n5901234123457;\n", 2, false},
      {{"-s", "isbn"}, "ISBN\n978-88-06-23570-3\n", 1, true},
  };
  for (const auto& c : firstRows) {
    SCOPED_TRACE(c.list);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--dry-run", "--batch", WriteList(c.list, "first.csv").string()});
    r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(std::to_string(c.drawn) +
                         (c.drawn == 1 ? " disegno riuscito" : " disegni riusciti")),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("intestazione saltata") != std::string::npos, c.header) << r.err;
  }
}

TEST_F(Cli, BatchKeepsListOrderNamesAndRefusals) {
  fs::create_directories(dir_ / "out" / "sub");
  std::ofstream(dir_ / "out" / "regular") << "x";
  const fs::path list = WriteList(
      "4006381333931\r\n"                // 1
      "\r\n"                             // 2: blank
      "4006381333931\n"                  // 3: same code, counter
      "96385074;etichetta.png\n"         // 4: named, PNG by its extension
      "21000249;../fuori.bmp\n"          // 5: would leave the folder
      "21000249;/tmp/assoluto.bmp\n"     // 6: absolute
      "1234567890128;sub/dentro\n"       // 7: subfolder, extension added
      "036000291452;regular/x.bmp\n"     // 8: a folder that is a file
      "12/34\n"                          // 9: unsafe character in the default name
      "1234567890128;ETICHETTA.PNG\n");  // 10: same name as line 4 but for the case
  const auto r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--jobs",
                         "3", "--check", "none"});
  EXPECT_EQ(r.status, 1);
  // Shown with the system's own separators throughout.
  const auto out = [&](const std::string& name) {
    return (dir_ / "out" / name).make_preferred().string();
  };
  EXPECT_EQ(Lines(r.out), (std::vector<std::string>{
                              "riga 1: " + out("4006381333931.bmp"),
                              "riga 3: " + out("4006381333931-2.bmp"),
                              "riga 4: " + out("etichetta.png"),
                              "riga 7: " + out("sub/dentro.bmp"),
                              "riga 9: " + out("12_34.bmp"),
                              "riga 10: " + out("ETICHETTA-2.PNG"),
                          }));
  const auto err = Lines(r.err);
  ASSERT_EQ(err.size(), 4u) << r.err;
  EXPECT_EQ(err[0].rfind("codicebarre-cli: riga 5: «21000249»: nome di file \"../fuori.bmp\"", 0),
            0u)
      << err[0];
  EXPECT_EQ(err[1].rfind("codicebarre-cli: riga 6: «21000249»: ", 0), 0u) << err[1];
  EXPECT_EQ(err[2].rfind("codicebarre-cli: riga 8: «036000291452»: impossibile scrivere", 0), 0u)
      << err[2];
  EXPECT_EQ(err[3], "6 file scritti, 3 non riusciti");
  EXPECT_FALSE(fs::exists(dir_ / "fuori.bmp"));
  EXPECT_FALSE(fs::exists("/tmp/assoluto.bmp"));
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"4006381333931.bmp", "4006381333931-2.bmp", "etichetta.png",
                                   "sub/dentro.bmp", "12_34.bmp", "ETICHETTA-2.PNG", "regular"}));
  EXPECT_EQ(Slurp(dir_ / "out" / "4006381333931-2.bmp"), EngineBmp("4006381333931"));
  const auto png = testing::ReadImageWithStb(dir_ / "out" / "etichetta.png");
  ASSERT_TRUE(png);
  if (testing::kHaveZxing) {
    EXPECT_EQ(testing::DecodeWithZxing(*png), "96385074");
  }
}

TEST_F(Cli, CodesOnTheCommandLineAndFromStandardInput) {
  auto r = RunCli({"--out-dir", (dir_ / "out").string(), "--format", "png", "--check", "none", "--",
                   "21000249", "-5", "21000249"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Lines(r.out).size(), 3u);
  EXPECT_EQ(Lines(r.out)[1], "codice 2: " + (dir_ / "out" / "-5.png").string());
  EXPECT_EQ(r.err, "3 file scritti, 0 non riusciti\n");
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"21000249.png", "-5.png", "21000249-2.png"}));

  const fs::path list = WriteList("96385074\n 21000249\n");
  r = RunCli({"--quiet", "--batch", "-", "--out-dir", (dir_ / "in").string()}, list);
  EXPECT_EQ(r.status, 1);  // the folder is missing
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("inesistente"), std::string::npos);
  fs::create_directories(dir_ / "in");
  r = RunCli({"--quiet", "--batch", "-", "--out-dir", (dir_ / "in").string()}, list);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out + r.err, "");
  // A list's code loses the blanks around it (the window's typed text keeps them).
  EXPECT_EQ(FilesIn(dir_ / "in"), (std::set<std::string>{"96385074.bmp", "21000249.bmp"}));
  EXPECT_EQ(Slurp(dir_ / "in" / "21000249.bmp"), EngineBmp("21000249"));

  r = RunCli({"--pattern", "--batch", "-"}, list);
  EXPECT_EQ(r.status, 0);
  ASSERT_EQ(Lines(r.out).size(), 2u);
  EXPECT_EQ(Lines(r.out)[0].size(), 80u);
  EXPECT_EQ(Lines(r.out)[1].size(), 80u);
  EXPECT_EQ(r.err, "codicebarre-cli: riga 2: spazi tolti intorno al codice\n");
}

TEST_F(Cli, UnreadableListsAndUnwritableFolders) {
  std::ofstream(dir_ / "file") << "x";
  auto r = RunCli({"--batch", (dir_ / "missing.txt").string(), "--out-dir", dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err).size(), 1u);
  EXPECT_NE(r.err.find("impossibile leggere l'elenco"), std::string::npos) << r.err;

  r = RunCli({"--batch", (dir_ / "out").string(), "--out-dir", dir_.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("impossibile leggere l'elenco"), std::string::npos) << r.err;

  // Root writes anywhere, so the unwritable folder is one below a regular file.
  const fs::path list = WriteList("96385074\n21000249\n");
  r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "file" / "sub").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;

  r = RunCli({"--output", (dir_ / "file" / "x.bmp").string(), "96385074"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("impossibile scrivere"), std::string::npos) << r.err;
  EXPECT_EQ(Slurp(dir_ / "file"), "x");
}

// Windows gives main() its arguments in the ANSI code page; the tool must read them in UTF-16.
TEST_F(Cli, NamesBeyondAsciiOnTheCommandLineAndInTheList) {
  const auto utf8 = [](const fs::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
  };
  const fs::path single = dir_ / fs::path(u8"perè.bmp");
  auto r = RunCli({"--output", utf8(single), "96385074"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(single), EngineBmp("96385074"));

  const fs::path folder = dir_ / fs::path(u8"cartellaè");
  fs::create_directories(folder);
  const fs::path list = dir_ / fs::path(u8"elencoè.txt");
  std::ofstream(list, std::ios::binary) << "21000249;società.bmp\n";
  r = RunCli({"--batch", utf8(list), "--out-dir", utf8(folder), "--quiet"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Slurp(folder / fs::path(u8"società.bmp")), EngineBmp("21000249"));
}

// Each run ends two worker threads that drew text: a thread's end once crashed the Windows build
// in most runs, after the files were written and before the summary.
TEST_F(Cli, WorkerThreadsEndCleanlyRunAfterRun) {
  std::string text;
  for (const std::string& c : Ean13Codes(16)) text += c + "\n";
  const fs::path list = WriteList(text);
  for (int run = 0; run < 20; ++run) {
    const auto r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--jobs",
                           "2", "--overwrite"});
    ASSERT_EQ(r.status, 0) << "run " << run << ": " << r.err;
    ASSERT_EQ(r.err, "16 file scritti, 0 non riusciti\n") << "run " << run;
  }
}

TEST_F(Cli, RefusedSizesFailOnlyTheirLines) {
  // Module 400: an EAN-8 picture fits, an EAN-13 one is wider than allowed.
  const fs::path list = WriteList("96385074\n4006381333931\n21000249\n");
  const auto r = RunCli({"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--module",
                         "400", "--height", "31", "--quiet"});
  EXPECT_EQ(r.status, 1);
  const auto err = Lines(r.err);
  ASSERT_EQ(err.size(), 2u) << r.err;
  EXPECT_EQ(err[0].rfind("codicebarre-cli: riga 2: «4006381333931»: immagine troppo grande", 0), 0u)
      << err[0];
  EXPECT_EQ(err[1], "2 file scritti, 1 non riuscito");
  EXPECT_EQ(FilesIn(dir_ / "out"), (std::set<std::string>{"96385074.bmp", "21000249.bmp"}));
}

// A PDF or EPS page depends on the options and the kind of symbol alone: a run in which every
// code's page is beyond 14400 points is refused whole (exit 2) before anything is drawn, one in
// which some kind fits fails only the lines of the kinds that do not.
TEST_F(Cli, AVectorPageTooLargeForEveryCodeRefusesTheRunBeforeDrawing) {
  const std::string ean13 =
      "Pagina troppo grande: 15324,00 x 189,00 pt, 5405,97 x 66,67 mm (massimo 14400 pt per lato, "
      "5080,00 mm)";
  const std::string ean8 =
      "Pagina troppo grande: 15099,00 x 189,00 pt, 5326,59 x 66,67 mm (massimo 14400 pt per lato, "
      "5080,00 mm)";
  const std::string gs1Ean8 =
      "Pagina troppo grande: 14465,20 x 1680,94 pt, 5103,00 x 593,00 mm (massimo 14400 pt per "
      "lato, 5080,00 mm)";
  const std::string mixed = "96385074\n4006381333931\n21000249\n";
  const struct Case {
    const char* what;
    std::string list;  // empty: the codes on the command line
    std::vector<std::string> args;
    int status;
    std::vector<std::string> err;
    std::set<std::string> files;
  } cases[] = {
      // Module 200: an EAN-13 page is 5406 mm wide, an EAN-8 one 3554 mm.
      {"some kinds fit",
       mixed,
       {"--format", "pdf", "--module", "200"},
       1,
       // A code's own reason reads on mid-sentence.
       {"codicebarre-cli: riga 2: «4006381333931»: p" + ean13.substr(1),
        "2 file scritti, 1 non riuscito"},
       {"96385074.pdf", "21000249.pdf"}},
      {"no kind fits",
       mixed,
       {"--format", "pdf", "--module", "300"},
       2,
       {"codicebarre-cli: nessun codice ci sta, nemmeno un EAN-8: " + ean8 +
        ": nessun file scritto"},
       {}},
      {"gs1, no kind fits",
       mixed,
       {"--format", "eps", "--layout", "gs1", "--x", "63", "--height-mm", "5"},
       2,
       {"codicebarre-cli: attenzione: X = 63,000 mm (19091 %), esatto nel file vettoriale è fuori "
        "dall'intervallo GS1 (dall'80 al 200 %, X da 0,264 a 0,660 mm)",
        "codicebarre-cli: nessun codice ci sta, nemmeno un EAN-8: " + gs1Ean8 +
            ": nessun file scritto"},
       {}},
      // On the command line the codes are the kinds they are.
      {"two EAN-13 codes",
       "",
       {"--format", "eps", "--module", "200", "5901234123457", "4006381333931"},
       2,
       {"codicebarre-cli: EAN-13: " + ean13 + ": nessun file scritto"},
       {}},
      {"an EAN-8 code",
       "",
       {"--format", "pdf", "--module", "200", "96385074"},
       0,
       {},
       {"96385074.pdf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ / "out");
    fs::create_directories(dir_ / "out");
    std::vector<std::string> args = {"--out-dir", (dir_ / "out").string(), "--quiet"};
    if (!c.list.empty()) args.insert(args.end(), {"--batch", WriteList(c.list).string()});
    args.insert(args.end(), c.args.begin(), c.args.end());
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(Lines(r.err), c.err);
    EXPECT_EQ(FilesIn(dir_ / "out"), c.files);
  }
}

TEST_F(Cli, CheckVerifyRefusesWrongNumbersAndWritesNothingForThem) {
  const fs::path list = WriteList("4006381333931\n4006381333932\n96385079\n123\n036000291452\n");
  auto r = RunCli(
      {"--batch", list.string(), "--out-dir", (dir_ / "out").string(), "--verify", "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Lines(r.err),
            (std::vector<std::string>{
                "codicebarre-cli: riga 2: «4006381333932»: verifica: EAN-13 con cifra di "
                "controllo errata: dovrebbe essere 1, non 2",
                "codicebarre-cli: riga 3: «96385079»: verifica: EAN-8 con cifra di controllo "
                "errata: dovrebbe essere 4, non 9",
                "codicebarre-cli: riga 4: «123»: verifica: non è un EAN-13, UPC-A o EAN-8: "
                "servono 13, 12 o 8 cifre (sono 3 caratteri)",
                "2 file scritti, 3 non riusciti, 3 codici non validi"}));
  EXPECT_EQ(FilesIn(dir_ / "out"),
            (std::set<std::string>{"4006381333931.bmp", "036000291452.bmp"}));

  // --verify is the old spelling of --check verify.
  for (const char* spelling : {"--verify", "--check=verify"}) {
    r = RunCli({spelling, "--pattern", "4006381333931"});
    EXPECT_EQ(r.status, 0) << r.err;
    r = RunCli({spelling, "--output", (dir_ / "bad.bmp").string(), "036000291450"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("dovrebbe essere 2, non 0"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir_ / "bad.bmp"));
  }
}

TEST_F(Cli, CheckAddAppendsTheDigitAndVerifiesCompleteNumbers) {
  struct Case {
    const char* typed;
    const char* drawn;  // nullptr: refused
  } cases[] = {
      {"400638133393", "4006381333931"},   // 12 digits under add: EAN-13 without its digit
      {"03600029145", "036000291452"},     // 11: UPC-A
      {"9638507", "96385074"},             // 7: EAN-8
      {"4006381333931", "4006381333931"},  // complete numbers are verified
      {"96385074", "96385074"},
      {"4006381333932", nullptr},
      {"96385079", nullptr},
      {"12345", nullptr},
      {"40063813339a", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const fs::path out = dir_ / (std::string(c.typed) + ".bmp");
    const auto r = RunCli({"--check", "add", "--output", out.string(), c.typed});
    if (!c.drawn) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
      EXPECT_FALSE(fs::exists(out));
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slurp(out), EngineBmp(c.drawn));
    if (!testing::kHaveZxing) continue;
    const auto picture = testing::ReadImageWithStb(out);
    ASSERT_TRUE(picture);
    const auto decoded = testing::DecodeWithZxing(*picture);
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(testing::SameNumber(*decoded, c.drawn)) << *decoded;
  }
  auto r = RunCli({"--check", "add", "--pattern", "400638133393"});
  EXPECT_EQ(r.out.substr(0, 95), RunCli({"--pattern", "4006381333931"}).out.substr(0, 95));
}

TEST_F(Cli, TwoThousandCodesOnTwoThreadsGiveTheSameFilesAsOnOne) {
  std::string text;
  const std::vector<std::string> codes = Ean13Codes(1990);
  for (const std::string& c : codes) text += c + "\n";
  for (int i = 0; i < 10; ++i) text += codes[static_cast<std::size_t>(i) * 3] + "\n";  // repeats
  const fs::path list = WriteList(text);
  std::vector<std::string> outputs;
  for (const char* jobs : {"1", "2"}) {
    const fs::path out = dir_ / (std::string("jobs") + jobs);
    fs::create_directories(out);
    const auto r = RunCli({"--batch", list.string(), "--out-dir", out.string(), "--jobs", jobs,
                           "--module", "1", "--height", "40"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "2000 file scritti, 0 non riusciti\n");  // and no progress on a pipe
    std::string out_text = r.out;
    for (std::size_t p; (p = out_text.find(out.string())) != std::string::npos;)
      out_text.replace(p, out.string().size(), "DIR");
    outputs.push_back(out_text);
  }
  EXPECT_EQ(outputs[0], outputs[1]);
  EXPECT_EQ(Lines(outputs[0]).back(),
            "riga 2000: " + (fs::path("DIR") / (codes[27] + "-2.bmp")).string());
  const auto one = FilesIn(dir_ / "jobs1");
  ASSERT_EQ(one.size(), 2000u);
  ASSERT_EQ(FilesIn(dir_ / "jobs2"), one);  // no temporary left behind either
  for (const std::string& name : one)
    ASSERT_EQ(Slurp(dir_ / "jobs1" / name), Slurp(dir_ / "jobs2" / name)) << name;
  const auto picture = testing::ReadImageWithStb(dir_ / "jobs2" / (codes[1234] + ".bmp"));
  ASSERT_TRUE(picture);
  EXPECT_EQ(Slurp(dir_ / "jobs2" / (codes[1234] + ".bmp")), EngineBmp(codes[1234], 40, 1));
}

}  // namespace
}  // namespace codicebarre

namespace codicebarre {
namespace {

// The cases where the fault lived in the process: pipes, FIFOs and devices, signals, limits and
// privileges. Each row is a bash script run in a fresh folder holding "o/" (the output folder)
// and "list.txt" (200 EAN-13 codes); it may arrange more before the tool runs.
struct ProcessRow {
  std::string what;
  std::string script;
  int status;
  std::string err;  // a part of standard error
  std::function<void(const fs::path& dir)> check;
  std::string needs = {};  // a command that must succeed here for the row to run
};

using testing::kSanitized;

// Every name in the folder that is one of our temporaries.
std::set<std::string> Temporaries(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".codicebarre-") || name.find(".tmp") != std::string::npos)
      names.insert(fs::relative(e.path(), dir).generic_string());
  }
  return names;
}

// Regular pictures in the folder, each complete (the size of one 13-digit code's BMP).
std::size_t CompletePictures(const fs::path& dir) {
  const std::size_t size = EngineBmp("4006381333931", 100, 2).size();
  std::size_t n = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file() || e.path().filename().string().starts_with(".")) continue;
    EXPECT_EQ(e.file_size(), size) << e.path();
    ++n;
  }
  return n;
}

class Process : public Cli {
 protected:
  void SetUp() override {
    if (!testing::kHaveShell) GTEST_SKIP() << "bash, FIFOs, signals and setpriv are POSIX";
    Cli::SetUp();
    std::string text;
    for (const std::string& c : Ean13Codes(200)) text += c + "\n";
    WriteList(text);
    // A copy of the tool that the unprivileged user may run.
    fs::create_directories(dir_ / "bin");
    fs::copy_file(CODICEBARRE_CLI, dir_ / "bin" / "codicebarre-cli");
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  }
  // The script's prologue: into the folder, $CLI_NOBODY and $AS_NOBODY at hand.
  std::string Prologue() const {
    return "set -u; cd " + testing::ShellQuote(dir_.string()) +
           "; CLI_NOBODY=$PWD/bin/codicebarre-cli"
           "; AS_NOBODY='setpriv --reuid=65534 --regid=65534 --clear-groups --'; ";
  }
};

#ifndef _WIN32
// Pictures in flight are held to --memory whatever --jobs says. The oracle is the largest
// resident size of any child this test process has waited for (getrusage), so the smaller run
// goes first; each test is a process of its own under ctest.
TEST_F(Cli, PicturesInFlightStayWithinTheMemoryBudget) {
  // A sanitizer keeps freed memory resident (AddressSanitizer's quarantine) and adds its own.
  if (kSanitized) GTEST_SKIP() << "resident sizes mean nothing under a sanitizer";
  // 128 pictures of 1130 x 4040 dots (13 MB each), 8 to a thread: all 16 threads draw at once.
  std::string text;
  for (const std::string& c : Ean13Codes(128)) text += c + "\n";
  const fs::path list = WriteList(text);
  const auto peak = [] {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<long>(usage.ru_maxrss) / 1024;  // MB
  };
  const std::vector<std::string> args = {"-q",
                                         "-j",
                                         "16",
                                         "-f",
                                         "png",
                                         "--module",
                                         "10",
                                         "--height",
                                         "4000",
                                         "--out-dir",
                                         (dir_ / "out").string(),
                                         "--batch",
                                         list.string(),
                                         "--overwrite"};
  std::vector<std::string> held = args;
  held.insert(held.end(), {"--memory", "60"});
  ASSERT_EQ(RunCli(held).status, 0);
  const long heldPeak = peak();
  std::vector<std::string> free = args;
  free.insert(free.end(), {"--memory", "100000"});
  ASSERT_EQ(RunCli(free).status, 0);
  const long freePeak = peak();
  EXPECT_EQ(FilesIn(dir_ / "out").size(), 128u);
  std::printf("largest resident size: %ld MB with --memory 60, %ld MB without\n", heldPeak,
              freePeak);
  // 60 MB for the pictures (two at a time, as each is sized at 27 MB with its file), and the
  // program itself.
  EXPECT_LT(heldPeak, 60 + 50) << "MB";
  EXPECT_GT(freePeak, 2 * heldPeak) << "MB: the budget made no difference";
}
#endif

TEST_F(Process, PipesSignalsLimitsAndPrivileges) {
  const std::string codes = "printf '5901234123457\\n21000249\\n'";
  // A batch that has drawn its list and waits on a FIFO for more: its last files are staged,
  // not yet committed, so temporaries are there whenever the signal comes.
  const std::string slowBatch =
      "rm -f wait.fifo; mkfifo wait.fifo; (cat list.txt; exec sleep 120) > wait.fifo & "
      "feeder=$!; \"$CLI\" --out-dir o --batch wait.fifo --jobs 2 --module 2 --height 100";
  // Waits (at most 60 s) until the running tool at $pid has a temporary in o/.
  const std::string waitForTemporary =
      "for i in $(seq 6000); do ls -A o | grep -q \"^.codicebarre-$pid-\" && break; sleep 0.01; "
      "done; ";
  // A single --output write held for 2 s in its flush to the disk (strace delays fsync, and the
  // process's end waits for that), its pid in $pid once its temporary is there.
  const std::string heldWrite =
      "strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:delay_enter=2s \"$CLI\" "
      "--output o/big.bmp --height 2000 21000249 & tracer=$!; "
      "for i in $(seq 6000); do pid=$(ls -A o | sed -n 's/^\\.codicebarre-\\([0-9]*\\)-.*/\\1/p'); "
      "[ -n \"$pid\" ] && break; sleep 0.01; done; ";
  std::vector<ProcessRow> rows = {
      {"a list from a pipe through /dev/stdin",
       codes + " | \"$CLI\" --out-dir o --batch /dev/stdin", 0, "2 file scritti",
       [](const fs::path& d) { EXPECT_EQ(FilesIn(d / "o").size(), 2u); }},
      {"a list from process substitution", "\"$CLI\" --out-dir o --batch <(" + codes + ")", 0,
       "2 file scritti", [](const fs::path& d) { EXPECT_EQ(FilesIn(d / "o").size(), 2u); }},
      {"a list from a named FIFO",
       "mkfifo l.fifo; (" + codes + " > l.fifo &); \"$CLI\" --out-dir o --batch l.fifo", 0,
       "2 file scritti", [](const fs::path& d) { EXPECT_EQ(FilesIn(d / "o").size(), 2u); }},
      {"endless input", "timeout 60 \"$CLI\" --out-dir o --batch /dev/zero", 1,
       "non sembra un elenco", [](const fs::path& d) { EXPECT_TRUE(FilesIn(d / "o").empty()); }},
      {"a pattern to a full disk", "\"$CLI\" --pattern 21000249 > /dev/full", 1,
       "impossibile scrivere sullo standard output: disco pieno", [](const fs::path&) {}},
      {"a batch of patterns to a full disk", "\"$CLI\" --pattern --batch list.txt > /dev/full", 1,
       "disco pieno", [](const fs::path&) {}},
      // Lines longer than a pipe holds in all, so the tool still writes after the reader left.
      {"the report into a pipe closed early",
       "d=o/$(printf 'd%.0s' {1..250})/$(printf 'e%.0s' {1..250}); mkdir -p $d; "
       "\"$CLI\" --out-dir $d --batch list.txt --module 1 --height 40 | head -c 1 > /dev/null; "
       "exit ${PIPESTATUS[0]}",
       1, "standard output: il programma che leggeva l'uscita l'ha chiusa", [](const fs::path&) {}},
      {"patterns into a pipe closed early",
       "for i in $(seq 12); do cat list.txt; done > long.txt; "
       "\"$CLI\" --pattern --batch long.txt | head -c 1 > /dev/null; exit ${PIPESTATUS[0]}",
       1, "standard output: il programma che leggeva l'uscita l'ha chiusa", [](const fs::path&) {}},
      {"a file-size limit on one file",
       "ulimit -f 100; \"$CLI\" --output o/big.bmp --height 2000 21000249", 1,
       "impossibile scrivere o/big.bmp: file troppo grande",
       [](const fs::path& d) {
         EXPECT_EQ(Temporaries(d / "o").size() + FilesIn(d / "o").size(), 0u);
       }},
      {"a file-size limit on a batch",
       "ulimit -f 100; \"$CLI\" --out-dir o --batch list.txt --height 2000 --jobs 2", 1,
       "file troppo grande",
       [](const fs::path& d) {
         EXPECT_EQ(Temporaries(d / "o").size() + FilesIn(d / "o").size(), 0u);
       }},
      {"SIGTERM mid-batch",
       slowBatch + " & pid=$!; " + waitForTemporary +
           "kill -TERM $pid; wait $pid; st=$?; kill $feeder; exit $st",
       143, "interrotto",
       [](const fs::path& d) {
         EXPECT_EQ(Temporaries(d / "o"), std::set<std::string>{});
         EXPECT_LT(CompletePictures(d / "o"), 200u);
       }},
      {"SIGINT mid-batch",
       "set -m; " + slowBatch + " & pid=$!; " + waitForTemporary +
           "kill -INT $pid; wait $pid; st=$?; kill $feeder; exit $st",
       130, "interrotto",
       [](const fs::path& d) {
         EXPECT_EQ(Temporaries(d / "o"), std::set<std::string>{});
         CompletePictures(d / "o");
       }},
      {"kill -9, then the next batch removes what the dead one left, and nothing else",
       "sleep 600 & live=$!; echo $live > live.pid; touch o/.codicebarre-$live-3.tmp "
       "o/.codicebarre-notes.tmp o/mine.tmp; " +
           slowBatch + " & pid=$!; " + waitForTemporary +
           "kill -KILL $pid; wait $pid; kill $feeder; ls -A o | grep -c \"^.codicebarre-$pid-\" > "
           "dead.count; "
           "\"$CLI\" --out-dir o 21000249; status=$?; kill $live; exit $status",
       0, "",
       [](const fs::path& d) {
         EXPECT_GT(std::stoi(Slurp(d / "dead.count")), 0);
         const std::string live = Lines(Slurp(d / "live.pid")).at(0);
         EXPECT_EQ(Temporaries(d / "o"),
                   (std::set<std::string>{".codicebarre-" + live + "-3.tmp",
                                          ".codicebarre-notes.tmp", "mine.tmp"}));
         EXPECT_TRUE(fs::exists(d / "o" / "21000249.bmp"));
       }},
      {"a batch in another pid namespace keeps its temporaries while one outside writes",
       // The inner batch gets a process id that no process outside has.
       "for p in $(seq 20000 32000); do kill -0 $p 2>/dev/null || { P=$p; break; }; done; "
       "rm -f wait.fifo; mkfifo wait.fifo; (cat list.txt; exec sleep 120) > wait.fifo & feeder=$!; "
       "unshare --pid --fork --mount-proc bash -c 'echo $(($1 - 1)) > "
       "/proc/sys/kernel/ns_last_pid; \"$0\" --out-dir o --batch wait.fifo --jobs 2 --module 2 "
       "--height 100 & wait $!' \"$CLI\" $P > inner.out 2>&1 & inner=$!; pid=$P; " +
           waitForTemporary +
           "\"$CLI\" --out-dir o --module 2 --height 100 5901234123457 || exit 10; "
           "\"$CLI\" --output o/one.bmp --module 2 --height 100 4006381333931 || exit 11; "
           "ls -A o | grep -c \"^.codicebarre-$P-\" > kept.count; kill $feeder; "
           "wait $inner; st=$?; cat inner.out >&2; exit $st",
       0, "200 file scritti, 0 non riusciti",
       [](const fs::path& d) {
         EXPECT_GT(std::stoi(Slurp(d / "kept.count")), 0);
         EXPECT_EQ(Temporaries(d / "o"), std::set<std::string>{});
         EXPECT_EQ(CompletePictures(d / "o"), 202u);
       },
       "unshare --pid --fork --mount-proc true"},
      {"a full disk stops the batch with one line for the rest",
       "for i in $(seq 100); do cat list.txt; done > long.txt; mount -t tmpfs -o size=600k tmpfs "
       "o; "
       "\"$CLI\" -q --out-dir o --batch long.txt --jobs 4 --module 2 --height 100 2> err.txt; "
       "st=$?; "
       "ls -A o > left.txt; umount o; cat err.txt >&2; exit $st",
       1, "disco pieno dalla riga ",
       [](const fs::path& d) {
         const std::vector<std::string> left = Lines(Slurp(d / "left.txt"));
         EXPECT_GT(left.size(), 0u);
         for (const std::string& name : left) EXPECT_FALSE(name.starts_with(".")) << name;
         // The first failure, and one line for all: what was written and what was not.
         const std::vector<std::string> err = Lines(Slurp(d / "err.txt"));
         ASSERT_EQ(err.size(), 2u);
         EXPECT_NE(err[0].find(": disco pieno"), std::string::npos) << err[0];
         EXPECT_TRUE(err[1].starts_with("codicebarre-cli: disco pieno dalla riga ")) << err[1];
         unsigned long written = 0, notWritten = 0;
         ASSERT_EQ(std::sscanf(err[1].c_str(), "%*[^,], %lu file scritti, %lu non scritti",
                               &written, &notWritten),
                   2)
             << err[1];
         EXPECT_EQ(written, left.size());
         EXPECT_EQ(written + notWritten, 20000u);
       },
       "mkdir -p m && mount -t tmpfs -o size=64k tmpfs m && umount m"},
      // Sheets and rolls say it as the batch does, once, and leave nothing behind.
      {"a full disk during a sheet of labels",
       "for i in $(seq 200); do echo 5901234123457; done > labels.txt; mount -t tmpfs -o "
       "size=64k tmpfs o; head -c 30000 /dev/zero > o/fill; "
       "\"$CLI\" -q --sheet 3x8-70x37 -b labels.txt -o o/a.pdf 2> err.txt; st=$?; "
       "\"$CLI\" -q --sheet 3x8-70x37 --dpi 1200 -f png -b labels.txt -o o/a.png 2>> err.txt "
       "|| st=$((st + 10)); ls -A o > left.txt; umount o; cat err.txt >&2; exit $st",
       11, "impossibile scrivere o/a.pdf: disco pieno: nessun file scritto",
       [](const fs::path& d) {
         EXPECT_EQ(Lines(Slurp(d / "left.txt")), std::vector<std::string>{"fill"});
         const std::vector<std::string> err = Lines(Slurp(d / "err.txt"));
         ASSERT_EQ(err.size(), 2u);
         EXPECT_NE(err[1].find("impossibile scrivere a-1.png: disco pieno: nessun file scritto"),
                   std::string::npos)
             << err[1];
       },
       "mkdir -p m && mount -t tmpfs -o size=64k tmpfs m && umount m"},
      {"labels for a label printer to a full device",
       "\"$CLI\" -q -f zpl --dpi 203 --label 50x30 5901234123457 4006381333931 -o - > /dev/full "
       "2> err.txt; st=$?; cat err.txt >&2; exit $st",
       // Two Z64 labels fit the output's buffer: the failure shows when it is flushed.
       1, "impossibile scrivere sullo standard output: disco pieno",
       [](const fs::path& d) { EXPECT_EQ(Lines(Slurp(d / "err.txt")).size(), 1u); }},
      {"kill -9 during a single write, then the next single write removes what it left",
       heldWrite + "kill -KILL $pid; wait $tracer; ls -A o > left.txt; "
                   "\"$CLI\" --output o/next.bmp 21000249",
       0, "",
       [](const fs::path& d) {
         // The temporary, the lock and the writers' mark.
         EXPECT_EQ(Lines(Slurp(d / "left.txt")).size(), 3u);
         EXPECT_EQ(Temporaries(d / "o"), std::set<std::string>{});
         EXPECT_EQ(FilesIn(d / "o"), std::set<std::string>{"next.bmp"});
       }},
      {"out of memory under an address-space limit: no abort and no temporaries, 40 runs",
       // Each run's worst: a status other than 0 or 1, or a name left behind.
       "for i in $(seq 20); do for limit in '500000 1024' '150000 16'; do set -- $limit; "
       "rm -rf o; mkdir o; (ulimit -v $1; exec \"$CLI\" -q -j $2 -d o --batch list.txt) 2> "
       "run.err; st=$?; [ $st -le 1 ] || { echo \"status $st at $1 KB, $2 jobs\"; cat run.err; "
       "}; ls -A o | grep '^\\.' ; grep -v '^codicebarre-cli: ' run.err | grep -v "
       "'file scritt' ; done; done > bad.txt 2>&1; cat bad.txt >&2; exit 0",
       0, "", [](const fs::path& d) { EXPECT_EQ(Slurp(d / "bad.txt"), ""); },
       kSanitized ? "false" : ""},
      {"more threads than the system grants",
       "chown 65534 o; $AS_NOBODY bash -c 'ulimit -u 24; exec \"$0\" --jobs 1024 --module 1 "
       "--height 40 --out-dir o --batch list.txt' \"$CLI_NOBODY\"",
       0, "dei 1024 chiesti: si prosegue",
       [](const fs::path& d) { EXPECT_EQ(FilesIn(d / "o").size(), 200u); }},
      {"a read-only file in a writable folder, as a user who may not write it",
       "chown 65534 o; printf old > o/ro.bmp; chown 65534 o/ro.bmp; chmod 444 o/ro.bmp; "
       "$AS_NOBODY \"$CLI_NOBODY\" --output o/ro.bmp 21000249",
       1, "impossibile scrivere o/ro.bmp: permesso negato",
       [](const fs::path& d) {
         EXPECT_EQ(Slurp(d / "o" / "ro.bmp"), "old");
         EXPECT_EQ(Temporaries(d / "o").size(), 0u);
       }},
      {"a writable file in a folder the user may not write",
       "printf old > o/w.bmp; chown 65534 o/w.bmp; "
       "$AS_NOBODY \"$CLI_NOBODY\" --output o/w.bmp 21000249",
       1, "la cartella non permette di sostituire il file in modo sicuro",
       [](const fs::path& d) { EXPECT_EQ(Slurp(d / "o" / "w.bmp"), "old"); }},
      {"a device node at --output", "mknod o/dev.bmp c 1 3; \"$CLI\" --output o/dev.bmp 21000249",
       1, "non è un file normale",
       [](const fs::path& d) {
         EXPECT_TRUE(fs::is_character_file(d / "o" / "dev.bmp"));
         EXPECT_EQ(Temporaries(d / "o").size(), 0u);
       }},
  };
  // A single write ends on each signal it can catch with the signal's status, its temporary gone.
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{{"INT", 2},
                                                                             {"TERM", 15},
                                                                             {"HUP", 1},
                                                                             {"QUIT", 3},
                                                                             {"USR1", 10},
                                                                             {"USR2", 12},
                                                                             {"ALRM", 14}})
    rows.push_back({"a single write on SIG" + name,
                    "set -m; " + heldWrite + "kill -" + name + " $pid; wait $tracer", 128 + number,
                    "interrotto", [](const fs::path& d) {
                      EXPECT_EQ(Temporaries(d / "o"), std::set<std::string>{});
                      EXPECT_EQ(FilesIn(d / "o"), std::set<std::string>{});
                    }});
  for (const ProcessRow& row : rows) {
    if (!row.needs.empty() && testing::RunShell(Prologue() + row.needs).status != 0) {
      std::printf("not run (\"%s\" fails here): %s\n", row.needs.c_str(), row.what.c_str());
      continue;
    }
    SCOPED_TRACE(row.what);
    fs::remove_all(dir_ / "o");
    fs::create_directories(dir_ / "o");
    const auto r = testing::RunShell(Prologue() + row.script);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_NE(r.err.find(row.err), std::string::npos) << r.err;
    row.check(dir_);
  }
}

}  // namespace
}  // namespace codicebarre

namespace codicebarre {
namespace {

// The batch's own names: each row is one list (and the folder it meets), run by the real tool.
TEST_F(Cli, BatchNamesCollideNormalisedNeverClobberAndStayInTheFolder) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& out)> arrange;
    std::string list;  // UTF-8 unless it starts with a byte-order mark
    std::vector<std::string> extra;
    int status;
    std::vector<std::string> err;  // each a part of one line of standard error, in order
    std::set<std::string> files;   // the folder afterwards
    std::function<void(const fs::path& out)> check;
  };
  const auto none = [](const fs::path&) {};
  // "21000249;caffè" and a second line, as a spreadsheet saves "Unicode text".
  std::string utf16 = "\xFF\xFE";
  for (const char16_t c : std::u16string(u"21000249;caff\u00E8\r\n96385074;\U0001F600\r\n")) {
    utf16 += static_cast<char>(c & 0xFF);
    utf16 += static_cast<char>(c >> 8);
  }
  // A NUL among a list's first 4 KiB refuses the whole list: the one here comes later, after
  // blank lines.
  std::string blanks;
  for (int i = 0; i < 41; ++i) blanks += std::string(100, ' ') + "\n";
  const std::string controls =
      std::string("21000249;a\x1b[2Jb\n") + blanks + "21000249;nul" + '\0' + "cut\n\x07" + "123;\n";
  const std::vector<Row> rows = {
      {"spellings of one name each get their own file",
       [](const fs::path& out) { fs::create_directories(out / "sub"); },
       "21000249;x\n21000249;./x\n21000249;sub/y\n21000249;sub//y\n21000249;sub/./y.bmp\n"
       "21000249;È.bmp\n21000249;è.bmp\n",
       {},
       0,
       {"7 file scritti, 0 non riusciti"},
       {"x.bmp", "x-2.bmp", "sub/y.bmp", "sub/y-2.bmp", "sub/y-3.bmp", "È.bmp", "è-2.bmp"},
       none},
      {"existing files are kept and named in the message; the list itself too",
       [](const fs::path& out) {
         std::ofstream(out / "keep.bmp") << "mine";
         std::ofstream(out / "list.txt", std::ios::binary)
             << "21000249;keep\n96385074;list.txt\n96385074;notes.txt\n";
       },
       "",
       {"--batch", "list.txt"},
       1,
       {"riga 1: «21000249»: " + (dir_ / "out" / "keep.bmp").string() +
            " esiste già: non sostituito (usare --overwrite per sostituirlo)",
        "2 file scritti, 1 non riuscito"},
       {"keep.bmp", "list.txt", "list.txt.bmp", "notes.txt.bmp"},
       [](const fs::path& out) {
         EXPECT_EQ(Slurp(out / "keep.bmp"), "mine");
         EXPECT_EQ(Slurp(out / "list.txt"),
                   "21000249;keep\n96385074;list.txt\n96385074;notes.txt\n");
         EXPECT_EQ(Slurp(out / "notes.txt.bmp"), EngineBmp("96385074"));
       }},
      {"the list is never replaced, even with --overwrite and by another spelling",
       [](const fs::path& out) {
         fs::create_directories(out / "sub");
         std::ofstream(out / "sub" / "codici.bmp", std::ios::binary)
             << "21000249;sub/codici.bmp\n96385074;./sub//codici\n";
       },
       "",
       {"--batch", "sub/codici.bmp", "--overwrite"},
       1,
       {"riga 1: «21000249»: impossibile scrivere " +
            (dir_ / "out" / "sub" / "codici.bmp").string() +
            ": è l'elenco che si sta leggendo (--batch \"" +
            (dir_ / "out" / "sub" / "codici.bmp").string() +
            "\"): non viene sostituito, nemmeno con --overwrite",
        "1 file scritto, 1 non riuscito"},
       {"sub/codici.bmp", "sub/codici-2.bmp"},
       [](const fs::path& out) {
         EXPECT_EQ(Slurp(out / "sub" / "codici.bmp"),
                   "21000249;sub/codici.bmp\n96385074;./sub//codici\n");
       }},
      {"--overwrite replaces them",
       [](const fs::path& out) { std::ofstream(out / "keep.bmp") << "mine"; },
       "21000249;keep\n",
       {"--overwrite"},
       0,
       {"1 file scritto, 0 non riusciti"},
       {"keep.bmp"},
       [](const fs::path& out) { EXPECT_EQ(Slurp(out / "keep.bmp"), EngineBmp("21000249")); }},
      {"a link inside the folder does not lead out of it",
       [](const fs::path& out) {
         fs::create_directories(out.parent_path() / "elsewhere");
         fs::create_directory_symlink(out.parent_path() / "elsewhere", out / "linkdir");
         fs::create_symlink(out.parent_path() / "elsewhere" / "t.bmp", out / "last.bmp");
       },
       "21000249;linkdir/x\n21000249;last.bmp\n",
       {"--overwrite"},
       1,
       {"collegamento simbolico: il file deve restare nella cartella",
        "collegamento simbolico: il file deve restare nella cartella",
        "0 file scritti, 2 non riusciti"},
       {},
       [](const fs::path& out) { EXPECT_TRUE(fs::is_empty(out.parent_path() / "elsewhere")); }},
      {"a UTF-16 list",
       none,
       utf16,
       {},
       0,
       {"2 file scritti"},
       {"caffè.bmp", "\U0001F600.bmp"},
       none},
      {"control characters in names are refused and shown escaped",
       none,
       controls,
       {"--verify"},
       1,
       {"nome di file \"a\\x1b[2Jb\" rifiutato: carattere di controllo nel nome",
        "nome di file \"nul\\x00cut\" rifiutato",
        "riga 44: «\\x07"
        "123»: verifica",
        "0 file scritti, 3 non riusciti, 1 codice non valido"},
       {},  // --verify writes nothing for a wrong number
       none},
  };
  // Lists as spreadsheets save them, and --columns the list cannot satisfy.
  const std::vector<Row> lists = {
      {"CR line ends, mixed with CRLF and LF",
       none,
       "Codice;Nome\r21000249;a\r96385074;b\r\n4006381333931;c\n5901234123457;d",
       {},
       0,
       {"riga 1: intestazione saltata", "4 file scritti, 0 non riusciti"},
       {"a.bmp", "b.bmp", "c.bmp", "d.bmp"},
       none},
      {"Windows-1252 from Excel, with one note",
       none,
       "21000249;Caff\xE8\r\n96385074;\x80uro\r\n",
       {},
       0,
       {"l'elenco non è in UTF-8: letto come Windows-1252", "2 file scritti"},
       {"Caffè.bmp", "€uro.bmp"},
       none},
      {"Windows-1252 asked for a list that is valid UTF-8",
       none,
       "21000249;Caff\xC3\xA8\n",
       {"--encoding", "windows-1252"},
       0,
       {"1 file scritto, 0 non riusciti"},
       {"CaffÃ¨.bmp"},
       none},
      {"UTF-16 without a byte-order mark is refused before drawing",
       none,
       std::string("2\0"
                   "1\0"
                   "0\0"
                   "0\0"
                   "0\0"
                   "2\0"
                   "4\0"
                   "9\0"
                   "\n\0",
                   18),
       {},
       1,
       {"riga 1: l'elenco sembra in UTF-16 senza il segno iniziale (BOM)"},
       {},
       none},
      {"a NUL in the first 4 KiB refuses the list, with its line",
       none,
       std::string("21000249;a\n96385074;b\0c\n", 24),
       {},
       1,
       {"riga 2: byte nullo: un elenco di testo non ne ha"},
       {},
       none},
      {"a lone surrogate in UTF-16 is refused with its line, before drawing",
       none,
       std::string("\xFF\xFE"
                   "1\0\n\0"
                   "2\0\n\0"
                   "\x00\xD8\n\0",
                   12),
       {},
       1,
       {"riga 3: metà di un carattere UTF-16"},
       {},
       none},
      {"a column beyond the list's is found before drawing, status 2",
       none,
       "21000249\n96385074\n",
       {"--columns", "99"},
       2,
       {"--columns 99: la prima riga dell'elenco (riga 1) ha una sola colonna, non 99"},
       {},
       none},
      {"a title missing from the header, status 2",
       none,
       "Codice;Nome\n21000249;a\n",
       {"--columns", "EAN"},
       2,
       {"--columns EAN: la colonna \"EAN\" non è nell'intestazione"},
       {},
       none},
      {"titles match in any case and composition",
       none,
       "Citt\u00E0;Codice\nRoma;21000249\n",
       {"--columns", "CODICE,CITTA\u0300"},
       0,
       {"riga 1: intestazione saltata", "1 file scritto"},
       {"Roma.bmp"},
       none},
      {"an unclosed quote on the first line names its code cell, not the whole line",
       none,
       "\"5901234123457;pasta\n96385074;sale\n",
       {},
       1,
       {"riga 1: «5901234123457»: virgolette aperte e non chiuse",
        "1 file scritto, 1 non riuscito"},
       {"sale.bmp"},
       none},
      {"an unclosed quote names its line and code",
       none,
       "5901234123457;pasta\n21000249;\"olio\n96385074;sale\n",
       {},
       1,
       {"riga 2: «21000249»: virgolette aperte e non chiuse", "2 file scritti, 1 non riuscito"},
       {"pasta.bmp", "sale.bmp"},
       none},
  };
  std::vector<Row> all = rows;
  all.insert(all.end(), lists.begin(), lists.end());
  for (const Row& row : all) {
#ifdef _WIN32
    // Wine has no symbolic links, and Windows makes them only with a privilege.
    if (std::string_view(row.what).starts_with("a link")) continue;
#endif
    SCOPED_TRACE(row.what);
    const fs::path out = dir_ / "out";
    fs::remove_all(dir_);
    fs::create_directories(out);
    row.arrange(out);
    std::vector<std::string> args = {"--out-dir", out.string()};
    if (row.extra.size() >= 2 && row.extra[0] == "--batch") {
      // A list inside the output folder, as arranged.
      // In the system's own spelling, as the tool echoes it back (Windows: backslashes).
      args.insert(args.end(),
                  {"--batch", (out / fs::path(row.extra[1]).make_preferred()).string()});
      args.insert(args.end(), row.extra.begin() + 2, row.extra.end());
    } else {
      args.insert(args.end(), {"--batch", WriteList(row.list).string()});
      args.insert(args.end(), row.extra.begin(), row.extra.end());
    }
    const auto r = RunCli(args);
    EXPECT_EQ(r.status, row.status) << r.err;
    EXPECT_EQ(r.err.find_first_of(std::string("\x1b\x07\0", 3)), std::string::npos);
    const auto err = Lines(r.err);
    ASSERT_EQ(err.size(), row.err.size()) << r.err;
    for (std::size_t i = 0; i < err.size(); ++i)
      EXPECT_NE(err[i].find(row.err[i]), std::string::npos) << err[i];
    std::set<std::string> files = FilesIn(out);
    for (const auto& e : fs::directory_iterator(out))
      if (e.is_symlink()) files.erase(e.path().filename().string());
    EXPECT_EQ(files, row.files);
    row.check(out);
  }
}

}  // namespace
}  // namespace codicebarre
