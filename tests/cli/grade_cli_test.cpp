// --grade, --grade-min, --printer-model and --print-gain through the real codicebarre-cli: the
// grade needs no reader, so these run on every build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "tests/cli/run_process.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

class GradeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testing::FreshTestFolder("grade-cli");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
      names.insert(e.path().filename().string());
    return names;
  }
  std::string Out(const char* name) const { return (dir_ / "out" / name).string(); }

  fs::path dir_;
};

// At 300 dpi and 4 dots, X = 0,339 mm: a spread of 0,15 mm leaves the bar pairs of the
// characters 1, 2, 7 and 8 a margin of 1 - 2 x 0,15 / 0,339 = 0,12: decodability F.
TEST_F(GradeCli, OneLinePerFileAndGradeMinRefusesWhatFallsBelow) {
  auto r = RunCli({"--layout", "gs1", "--dpi", "300", "--x", "0.33", "--grade", "5901234123457",
                   "-o", Out("good.png")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("good.png: Grado previsto A (4,0) /06/670\n"), std::string::npos) << r.out;

  r = RunCli({"--layout", "gs1", "--dpi", "300", "--x", "0.33", "--grade-min", "1.5",
              "--print-gain", "0.15", "5901234123457", "-o", Out("bad.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("grado previsto 0,0/06/670 (F), sotto 1,5, limitato da: "
                       "decodificabilità: nessun file scritto"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Written(), (std::set<std::string>{"good.png"}));

  // 1-bit files are drawn two-colour: graded and refused alike.
  for (const char* name : {"good1.png", "good1.bmp"}) {
    r = RunCli({"--layout", "gs1", "--dpi", "300", "--x", "0.33", "--depth", "1", "--grade",
                "5901234123457", "-o", Out(name)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(std::string(name) + ": Grado previsto A (4,0) /06/670\n"),
              std::string::npos)
        << r.out;
  }
  r = RunCli({"--layout", "gs1", "--dpi", "300", "--x", "0.33", "--depth", "1", "--grade-min",
              "1.5", "--print-gain", "0.15", "5901234123457", "-o", Out("bad1.bmp")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sotto 1,5"), std::string::npos) << r.err;
  std::filesystem::remove(Out("good1.png"));
  std::filesystem::remove(Out("good1.bmp"));

  // The reduction that matches the spread gives the grade back.
  r = RunCli({"--layout", "gs1", "--dpi", "300", "--x", "0.33", "--grade", "--grade-min", "1.5",
              "--print-gain", "0.0847", "--reduction", "0.0847", "5901234123457", "-o",
              Out("reduced.png")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Grado previsto A (4,0) /06/670"), std::string::npos) << r.out;
}

TEST_F(GradeCli, BatchRefusesItsLowFilesAndReportsEveryGrade) {
  std::ofstream(dir_ / "list.txt") << "5901234123457\n96385074\n4006381333931\n";
  // Plain-paper inkjet: 0,09 mm of spread on X = 0,339 mm takes decodability to 0,47 (C) on an
  // EAN-13 with a 1, 2, 7 or 8 among its digits.
  auto r = RunCli({"--layout",
                   "gs1",
                   "--dpi",
                   "300",
                   "--x",
                   "0.33",
                   "--printer-model",
                   "getto-comune",
                   "--grade",
                   "--grade-min",
                   "2.5",
                   "--batch",
                   (dir_ / "list.txt").string(),
                   "-f",
                   "png",
                   "--out-dir",
                   (dir_ / "out").string(),
                   "--report",
                   (dir_ / "report.csv").string(),
                   "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("5901234123457.png: Grado previsto C (2,0) /06/670 · limitato da: "
                       "decodificabilità"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("riga 1: «5901234123457»: grado previsto 2,0/06/670 (C), sotto 2,5"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(Written().count("5901234123457.png"), 0u);
  const std::string report = testing::Slurp(dir_ / "report.csv");
  EXPECT_NE(report.find(";esito;grado previsto;grado;limitato da\r\n"), std::string::npos);
  EXPECT_NE(report.find(";\"2,0/06/670\";C;decodificabilità\r\n"), std::string::npos) << report;
}

TEST_F(GradeCli, ALabelBelowTheMinimumIsLeftBlankAndNamed) {
  std::ofstream(dir_ / "list.txt") << "codice\n5901234123457\n";
  auto r = RunCli({"--sheet", "3x8-70x37", "--dpi", "300", "--batch", (dir_ / "list.txt").string(),
                   "--grade-min", "2.5", "--print-gain", "0.15", "-o", Out("s.pdf"), "--quiet"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("riga 2: «5901234123457»: grado previsto 1,0/06/670 (D), sotto 2,5, "
                       "limitato da: decodificabilità: etichetta lasciata vuota (pagina 1, "
                       "posto 1)"),
            std::string::npos)
      << r.err;
  r = RunCli({"--label", "50x30", "--dpi", "300", "--batch", (dir_ / "list.txt").string(),
              "--grade", "-o", Out("r.pdf")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("riga 2: «5901234123457»: grado previsto A (4,0) /06/670"),
            std::string::npos)
      << r.err;
}

TEST_F(GradeCli, BadValuesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    const char* message;
  } const cases[] = {
      {{"--grade-min", "5", "123"}, "--grade-min vuole un grado da 0 a 4"},
      {{"--grade", "--printer-model", "ad aghi", "123"},
       "--printer-model vuole termico-203|termico-300|"},
      {{"--grade", "--print-gain", "2", "123"}, "--print-gain vuole millimetri da -1 a 1"},
      {{"--print-gain", "0.1", "123"}, "--print-gain vale per il grado previsto"},
      {{"--grade", "--pattern", "123"}, "--pattern non disegna"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace codicebarre
