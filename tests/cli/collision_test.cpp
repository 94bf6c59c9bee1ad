// No file the run reads is ever one it writes: every way an output name can reach the list (the
// same name, another spelling, a link, standard input redirected from it, a page of a sheet,
// --report) is refused before anything is drawn, exit status 2, naming both; the list stays as it
// was, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/cli/run_process.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;
using testing::Slurp;

constexpr const char* kList = "5901234123457;Caff\xC3\xA8\r\n96385074;Sale\r\n";

TEST(Collisions, NoInputIsEverAnOutput) {
  const fs::path dir = testing::FreshTestFolder("collide");
  const std::string l = (dir / "l.csv").string();
  const std::string sheet[] = {"--sheet", "3x8-70x37"};
  struct Case {
    const char* what;
    std::vector<std::string> args;
    bool listOnStdin = false;
    std::string said;  // a part of the one error line
    std::function<void()> arrange = [] {};
  };
  const std::vector<Case> cases = {
      {"a sheet's PDF over the list",
       {sheet[0], sheet[1], "-b", l, "-o", l},
       false,
       "--output \"" + l + "\" è l'elenco che si sta leggendo (--batch \"" + l + "\")"},
      {"another spelling of the list's name",
       {sheet[0], sheet[1], "-b", l, "-o", (dir / "." / "l.csv").string()},
       false,
       "è l'elenco che si sta leggendo"},
      {"roll labels over the list", {"--label", "50x30", "-b", l, "-o", l}, false, "è l'elenco"},
      {"ZPL over the list",
       {"--label", "50x30", "-f", "zpl", "--dpi", "203", "-b", l, "-o", l},
       false,
       "è l'elenco"},
      {"standard input redirected from the list",
       {sheet[0], sheet[1], "-b", "-", "-o", l},
       true,
       "--output \"" + l + "\" è l'elenco che si sta leggendo (lo standard input)"},
      {"a sheet's report over the list",
       {sheet[0], sheet[1], "-b", l, "--report", l},
       false,
       "--report \"" + l + "\" è l'elenco che si sta leggendo"},
      {"a rehearsal still writes its report: refused too",
       {sheet[0], sheet[1], "-b", l, "--report", l, "--dry-run"},
       false,
       "--report \"" + l + "\" è l'elenco"},
      {"a batch's report over the list", {"-b", l, "--report", l}, false, "--report"},
      {"a batch's report over standard input's file",
       {"-b", "-", "--report", l, "--dry-run"},
       true,
       "(lo standard input)"},
      {"the labels' own name in --out-dir",
       {sheet[0], sheet[1], "-b", (dir / "etichette.pdf").string(), "--out-dir", dir.string()},
       false,
       "il file delle etichette \"" + (dir / "etichette.pdf").string() + "\" è l'elenco",
       [&] { fs::copy_file(dir / "l.csv", dir / "etichette.pdf"); }},
      {"a page of a sheet in PNG",
       {sheet[0], sheet[1], "-b", (dir / "p-1.png").string(), "-o", (dir / "p.png").string()},
       false,
       "la pagina \"p-1.png\" di --output",
       [&] { fs::copy_file(dir / "l.csv", dir / "p-1.png"); }},
      {"a page of a sheet in PNG where the report goes: no report either",
       {sheet[0], sheet[1], "-f", "png", "-o", (dir / "p.png").string(), "--report",
        (dir / "p-1.png").string(), "5901234123457"},
       false,
       "la pagina \"p-1.png\" di --output \"" + (dir / "p.png").string() +
           "\" è il file del resoconto (--report \""},
      {"another case of its name, where the folder folds case (skipped where it does not)",
       {sheet[0], sheet[1], "-b", l, "-o", (dir / "L.CSV").string()},
       false,
       "--output \"" + (dir / "L.CSV").string() + "\" è l'elenco"},
#ifndef _WIN32
      {"a link to the list",
       {sheet[0], sheet[1], "-b", l, "-o", (dir / "link.pdf").string()},
       false,
       "--output \"" + (dir / "link.pdf").string() + "\" è l'elenco",
       [&] { fs::create_symlink("l.csv", dir / "link.pdf"); }},
#endif
  };
  std::ofstream(dir / "l.csv") << kList;
  const bool foldsCase = fs::exists(dir / "L.CSV");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (std::string_view(c.what).starts_with("another case") && !foldsCase) continue;
    for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
    std::ofstream(dir / "l.csv", std::ios::binary) << kList;
    c.arrange();
    const std::size_t files = static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
    const auto r = RunCli(c.args, c.listOnStdin ? dir / "l.csv" : fs::path());
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nessun file scritto"), std::string::npos) << r.err;
    // Refused before anything is drawn: no other line, no file made, every list unchanged.
    EXPECT_EQ(testing::Lines(r.err).size(), 1u) << r.err;
    EXPECT_EQ(static_cast<std::size_t>(
                  std::distance(fs::directory_iterator(dir), fs::directory_iterator())),
              files);
    for (const auto& e : fs::directory_iterator(dir)) {
      if (fs::is_symlink(e.path())) continue;
      EXPECT_EQ(Slurp(e.path()), kList) << e.path();
    }
  }
  fs::remove_all(dir);
}

TEST(Collisions, ReportAndOutputAreNeverOneFile) {
  const fs::path dir = testing::FreshTestFolder("collide");
  std::ofstream(dir / "y.png", std::ios::binary) << "picture";
  for (const std::string& report : {(dir / "y.png").string(), (dir / "." / "y.png").string()}) {
    const auto r = RunCli({"-o", (dir / "y.png").string(), "--report", report, "5901234123457"});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--report \"" + report + "\" e --output \"" + (dir / "y.png").string() +
                         "\" sono lo stesso file"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(Slurp(dir / "y.png"), "picture");
  }
  // Not there yet: the same name all the same.
  const auto r = RunCli(
      {"-o", (dir / "z.png").string(), "--report", (dir / "z.png").string(), "5901234123457"});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_FALSE(fs::exists(dir / "z.png"));
  fs::remove_all(dir);
}

// In a batch a row's file is named only when the row is read: that row fails, the others are
// written, and neither the list nor the report's place is taken.
TEST(Collisions, ABatchRowNamedAsTheReportFailsAlone) {
  const fs::path dir = testing::FreshTestFolder("collide");
  const std::string list = "21000249;r.png\n96385074;ok\n";
  std::ofstream(dir / "l.csv", std::ios::binary) << list;
  const std::string report = (dir / "r.png").string();
  const auto r =
      RunCli({"-b", (dir / "l.csv").string(), "--out-dir", dir.string(), "--report", report});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(
      r.err.find("riga 1: «21000249»: impossibile scrivere " + report +
                 ": è il file del resoconto (--report \"" + report + "\"): non viene sostituito"),
      std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(dir / "ok.bmp"));
  EXPECT_EQ(Slurp(dir / "l.csv"), list);
  // The report is the run's own, written last.
  EXPECT_NE(Slurp(dir / "r.png").find("21000249"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace codicebarre
