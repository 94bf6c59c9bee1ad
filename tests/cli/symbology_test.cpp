// -s/--symbology through the real tool: the values it takes, the input rule of each kind, the
// check-digit modes, and an add-on that every layout draws.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "readback/reader.h"
#include "tests/cli/run_process.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::Contains;
using testing::RunCli;

std::string PatternOf(const std::vector<std::string>& args) {
  std::vector<std::string> all = {"--pattern"};
  all.insert(all.end(), args.begin(), args.end());
  const testing::ProcessResult r = RunCli(all);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(Symbology, TheOptionTakesEachKindWithOrWithoutHyphensInAnyCase) {
  const std::string upcE = PatternOf({"-s", "upc-e", "01234565"});
  ASSERT_FALSE(upcE.empty());
  EXPECT_EQ(upcE.size(), 51u + 1);  // UPC-E's 51 modules and the line's end
  for (const char* name : {"UPCE", "Upc-E", "upce"})
    EXPECT_EQ(PatternOf({"--symbology", name, "01234565"}), upcE) << name;
  EXPECT_EQ(PatternOf({"--symbology=upc-e", "012000003455"}),
            PatternOf({"-s", "upce", "01234505"}));
  // Eight digits stay EAN-8 under auto, as always.
  EXPECT_EQ(PatternOf({"-s", "AUTO", "96385074"}), PatternOf({"96385074"}));
  EXPECT_EQ(PatternOf({"-s", "ean8", "96385074"}), PatternOf({"96385074"}));
  EXPECT_EQ(PatternOf({"-s", "isbn", "978-88-06-23570-3"}), PatternOf({"9788806235703"}));

  const testing::ProcessResult bad = RunCli({"-s", "code128", "123"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(Contains(bad.err, "--symbology vuole auto|ean-13|ean-8|upc-a|upc-e|isbn|issn|ismn"))
      << bad.err;
}

TEST(Symbology, EachKindsRuleRefusesWithTheReasonAndTheCheckModesKnowIt) {
  const fs::path dir = testing::FreshTestFolder("symbology");
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;   // a part of standard error
    const char* drawn;  // the pattern expected of the same number given plainly, or nullptr
  } cases[] = {
      {{"-s", "upc-e", "123456000001"}, 1, "non si comprime", nullptr},
      {{"-s", "upc-e", "51234565"}, 1, "sistema di numerazione", nullptr},
      {{"-s", "upc-e", "10001413"}, 0, "sistema di numerazione 1", nullptr},
      {{"96385074+12"}, 1, "EAN-8 non porta", nullptr},
      {{"-s", "isbn", "88-06-23570-5"}, 1, "dovrebbe essere 2, non 5", nullptr},
      // The examples --help and the manual page give, drawn as the numbers they stand for.
      {{"-s", "isbn", "88-06-23570-2"}, 0, "", "9788806235703"},
      {{"-s", "isbn", "080442957x"}, 0, "", "9780804429573"},
      {{"-s", "issn", "1234-5679 00+05"}, 0, "", "9771234567003+05"},
      {{"-s", "upc-e", "012345000058"}, 0, "", "01234558"},
      {{"-s", "isbn", "--check", "verify", "9788806235704"}, 1, "verifica: ISBN", nullptr},
      {{"-s", "isbn", "9788806235704"}, 0, "disegnato come è scritto", nullptr},
      {{"-s", "upc-e", "--check", "add", "0123456"}, 0, "", "01234565"},
      {{"-s", "ean-13", "--check", "add", "400638133393+05"}, 0, "", "4006381333931+05"},
      {{"-s", "issn", "--check", "add", "977123456700"}, 0, "", "9771234567003"},
      {{"-s", "issn", "--check", "add", "1234-567 01+05"}, 0, "", "9771234567010+05"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"-d", dir.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back());
    const testing::ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    if (c.drawn) {
      std::vector<std::string> same(c.args.begin(), c.args.end() - 1);
      same.push_back(c.drawn);
      EXPECT_EQ(PatternOf(c.args), PatternOf(same));
    }
  }
}

// The default layout, like gs1, draws the add-on typed: both readers find it in the file.
TEST(Symbology, AnAddOnIsDrawnInEveryLayout) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "zbarimg is a Linux command";
  const fs::path dir = testing::FreshTestFolder("addon");
  for (const std::vector<std::string>& layout :
       {std::vector<std::string>{}, std::vector<std::string>{"--layout", "gs1", "--dpi", "300"}}) {
    for (const char* code : {"9771234567003+05", "4006381333931+51299"}) {
      SCOPED_TRACE(std::string(code) + (layout.empty() ? " screen" : " gs1"));
      const fs::path file = dir / "a.png";
      std::vector<std::string> args = layout;
      args.insert(args.end(), {"--overwrite", "-o", file.string(), code});
      const testing::ProcessResult r = RunCli(args);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string addOn = std::string(code).substr(14);
      bool found = false;
      for (const testing::FamilyRead& read : testing::ReadFamilyWithZbar(file))
        found =
            found || (read.format == "EAN-" + std::to_string(addOn.size()) && read.text == addOn);
      EXPECT_TRUE(found);
    }
  }
}

// --scan and --report read each kind as its own symbology, the add-on with it.
TEST(Symbology, ReadBackKnowsEveryKindAndItsAddOn) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "this build reads nothing back";
  const fs::path dir = testing::FreshTestFolder("symbology-scan");
  struct Case {
    std::vector<std::string> args;
    const char* row;  // the report row's symbology and reading, ";" between
    bool readable;
  } cases[] = {
      {{"-s", "upc-e", "01234565+12"}, ";UPC-E;", true},
      {{"-s", "upc-e", "012345000058"}, ";UPC-E;", true},
      {{"--layout", "gs1", "--dpi", "300", "036000291452"}, ";UPC-A;", true},
      {{"9771234567003+05"}, ";EAN-13;", true},
      {{"-s", "isbn", "978-88-06-23570-3+51299"}, ";ISBN;", true},
      {{"--layout", "gs1", "--dpi", "600", "-s", "issn", "1234-5679 00+05"}, ";ISSN;", true},
      {{"--check", "none", "-s", "upc-e", "01234566"}, ";UPC-E;", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const fs::path report = dir / "r.csv";
    std::vector<std::string> args = {"--dry-run", "--report", report.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const testing::ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::string text;
    {
      std::ifstream in(report, std::ios::binary);
      text.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(Contains(text, c.row)) << text;
    const std::string addOn =
        Contains(c.args.back(), "+") ? " " + c.args.back().substr(c.args.back().find('+') + 1) : "";
    if (c.readable) {
      EXPECT_TRUE(Contains(text, addOn + ";\"barre più larghe di un punto: letto")) << text;
      EXPECT_TRUE(Contains(text, ";leggibile")) << text;
    } else {
      EXPECT_FALSE(Contains(text, ";leggibile")) << text;
    }
    // --scan refuses what does not read as its number.
    std::vector<std::string> scan = {"--dry-run", "--scan"};
    scan.insert(scan.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(RunCli(scan).status, c.readable ? 0 : 1);
  }
}

// The vector files hold the add-on and the line above as well: rendered by tools we did not
// write, zbarimg reads both symbols.
TEST(Symbology, VectorFilesHoldTheAddOnToo) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "rsvg-convert, pdftoppm and zbarimg are Linux commands";
  const fs::path dir = testing::FreshTestFolder("symbology-vector");
  const struct {
    const char* file;
    const char* render;  // the shell command turning it into out.png
  } cases[] = {{"c.svg", "rsvg-convert -d 300 -p 300 c.svg -o out.png"},
               {"c.pdf", "pdftoppm -r 300 -png -singlefile c.pdf out"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const testing::ProcessResult r = RunCli({"-s", "isbn", "--layout", "gs1", "--overwrite", "-o",
                                             (dir / c.file).string(), "978-88-06-23570-3+51299"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(testing::CommandOutput("cd " + testing::ShellQuoted(dir) + " && " + c.render));
    bool isbn = false, addOn = false;
    for (const testing::FamilyRead& read : testing::ReadFamilyWithZbar(dir / "out.png")) {
      isbn = isbn || (read.format == "ISBN-13" && read.text == "9788806235703");
      addOn = addOn || (read.format == "EAN-5" && read.text == "51299");
    }
    EXPECT_TRUE(isbn && addOn);
  }
}

// A list names each row's kind and add-on in columns of its own, by number or by title.
TEST(Symbology, AListCarriesTheKindAndTheAddOnInColumns) {
  const fs::path dir = testing::FreshTestFolder("symbology-list");
  const fs::path list = dir / "elenco.csv";
  {
    std::ofstream out(list, std::ios::binary);
    out << "codice;tipo;aggiuntiva\r\n"
           "01234565;upc-e;12\r\n"
           "978-88-06-23570-3;ISBN;51299\r\n"
           "9771234567003;;05\r\n"
           "96385074;ean8;\r\n"
           "123;code39;\r\n";
  }
  const std::string expected = PatternOf({"-s", "upc-e", "01234565+12"}) +
                               PatternOf({"-s", "isbn", "978-88-06-23570-3+51299"}) +
                               PatternOf({"9771234567003+05"}) + PatternOf({"96385074"});
  for (const std::vector<std::string>& columns :
       {std::vector<std::string>{"--symbology-column", "2", "--addon-column", "3"},
        std::vector<std::string>{"--symbology-column", "tipo", "--addon-column", "Aggiuntiva"}}) {
    SCOPED_TRACE(columns[1]);
    std::vector<std::string> args = {"--pattern", "-b", list.string()};
    args.insert(args.end(), columns.begin(), columns.end());
    const testing::ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, 1);  // the unknown kind's row
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(Contains(r.err, "riga 6: «123»: tipo \"code39\" sconosciuto")) << r.err;
  }
  // Drawn, the files are named after the codes, not after the kind column where a name would be.
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const testing::ProcessResult drawn = RunCli({"-f", "png", "-d", out.string(), "-b", list.string(),
                                               "--symbology-column", "2", "--addon-column", "3"});
  EXPECT_EQ(drawn.status, 1) << drawn.err;
  ASSERT_TRUE(fs::exists(out / "01234565+12.png"));
  if (testing::kHaveZbar) {
    bool upcE = false, addOn = false;
    for (const testing::FamilyRead& read : testing::ReadFamilyWithZbar(out / "01234565+12.png")) {
      upcE = upcE || (read.format == "UPC-E" && read.text == "01234565");
      addOn = addOn || (read.format == "EAN-2" && read.text == "12");
    }
    EXPECT_TRUE(upcE && addOn);
  }
  EXPECT_EQ(RunCli({"-b", list.string(), "--symbology-column", "2,3"}).status, 2);
}

// Labels draw every kind, read back as that kind from the page as the printer gets it.
TEST(Symbology, LabelsDrawTheKindChosenOrListed) {
  if (!readback::ReaderAvailable()) GTEST_SKIP() << "this build reads nothing back";
  const fs::path dir = testing::FreshTestFolder("symbology-labels");
  const fs::path list = dir / "elenco.csv";
  {
    std::ofstream out(list, std::ios::binary);
    out << "01234565;upc-e;12\n978-88-06-23570-3;isbn;51299\n1234-5679 00;issn;05\n";
  }
  const fs::path report = dir / "r.csv";
  const testing::ProcessResult r =
      RunCli({"--sheet", "3x8-70x37", "--dpi", "300", "-f", "png", "-d", dir.string(), "--scan",
              "--report", report.string(), "-b", list.string(), "--symbology-column", "2",
              "--addon-column", "3"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string text;
  {
    std::ifstream in(report, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (const char* row : {";UPC-E;", ";01234565 12;", ";ISBN;", ";9788806235703 51299;", ";ISSN;",
                          ";9771234567003 05;"})
    EXPECT_TRUE(Contains(text, row)) << row << "\n" << text;
  EXPECT_FALSE(Contains(text, "non leggibile")) << text;
  // Chosen for the run, the kind's rule refuses what it cannot draw and leaves the label empty.
  const testing::ProcessResult chosen =
      RunCli({"--sheet", "3x8-70x37", "-o", (dir / "e.pdf").string(), "-s", "upc-e", "01234565",
              "123456000001"});
  EXPECT_EQ(chosen.status, 1);
  EXPECT_TRUE(Contains(chosen.err, "UPC-E su etichette di 70 × 37 mm")) << chosen.err;
  EXPECT_TRUE(Contains(chosen.err, "non si comprime")) << chosen.err;
}

}  // namespace
}  // namespace codicebarre
