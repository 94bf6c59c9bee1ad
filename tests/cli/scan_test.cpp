// --scan, --scan=warn and --report through the real codicebarre-cli.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "cli/list.h"
#include "readback/reader.h"
#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using testing::RunCli;

class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!readback::ReaderAvailable()) GTEST_SKIP() << "this build reads nothing back";
    dir_ = testing::FreshTestFolder("scan");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path WriteList(const std::string& text) {
    std::ofstream(dir_ / "list.txt", std::ios::binary) << text;
    return dir_ / "list.txt";
  }

  std::set<std::string> Written() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_ / "out"))
      names.insert(e.path().filename().string());
    return names;
  }

  // The report read back by the list reader, as a list of it would be: the code and the field
  // under the given title, per row.
  std::vector<std::pair<std::string, std::string>> ReportColumn(const std::string& title) const {
    cli::ListLayout layout;
    layout.code = {0, "codice"};
    layout.name = cli::ListColumn{0, title};
    cli::CsvListParser parser(layout);
    parser.Feed(testing::Slurp(dir_ / "report.csv"));
    parser.Finish();
    std::vector<std::pair<std::string, std::string>> rows;
    cli::ListRecord record;
    while (parser.Next(&record)) {
      if (!record.header.empty()) continue;
      EXPECT_EQ(record.error, "") << "riga " << record.number;
      rows.emplace_back(record.code, record.name);
    }
    EXPECT_EQ(parser.Failure(), "");
    EXPECT_EQ(parser.Separator(), ';');
    return rows;
  }

  fs::path dir_;
};

TEST_F(Scan, APictureThatDoesNotReadAsItsNumberIsNotWritten) {
  // The wrong check digit and the text draw; neither reads as what was typed.
  const fs::path list = WriteList("5901234123457\n5901234123458\n96385074\nABC12345\n");
  auto r = RunCli({"--scan", "--quiet", "--check", "none", "--batch", list.string(), "--out-dir",
                   (dir_ / "out").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Written(), (std::set<std::string>{"5901234123457.bmp", "96385074.bmp"}));
  EXPECT_NE(r.err.find("riga 2: «5901234123458»: non leggibile: cifra di controllo errata "
                       "(dovrebbe essere 7): nessun file scritto"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("riga 4: «ABC12345»: non leggibile: non è un numero EAN-13, UPC-A o "
                       "EAN-8: nessun file scritto"),
            std::string::npos)
      << r.err;

  // Bars cut by the digits: the one file is not written, and the reason says why.
  r = RunCli(
      {"--scan", "--height", "40", "--output", (dir_ / "low.png").string(), "5901234123457"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "codicebarre-cli: «5901234123457»: non leggibile: barre troppo basse: nessun file "
            "scritto\n");
  EXPECT_FALSE(fs::exists(dir_ / "low.png"));
}

TEST_F(Scan, WarnWritesAndWarnsAndAValueOnlyFollowsTheEqualsSign) {
  auto r = RunCli(
      {"--scan=warn", "--height", "40", "--output", (dir_ / "low.png").string(), "5901234123457"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "low.png"));
  EXPECT_EQ(r.err,
            "codicebarre-cli: attenzione: «5901234123457»: non leggibile: barre troppo basse "
            "(scritto comunque)\n");

  // A code after --scan is a code, not its value.
  r = RunCli({"--quiet", "--out-dir", (dir_ / "out").string(), "--scan", "96385074"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Written(), (std::set<std::string>{"96385074.bmp"}));
  r = RunCli({"--scan=sometimes", "96385074"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("--scan vuole =warn o nessun valore"), std::string::npos) << r.err;
  r = RunCli({"--scan", "--pattern", "96385074"});
  EXPECT_EQ(r.status, 2);
}

TEST_F(Scan, ReportHasOneRowPerCodeInTheListDialect) {
  // A refused check digit is a row too, with its reason.
  const fs::path list = WriteList(
      "Codice;Nome\n5901234123457;pasta\n4006381333932;riso\n"
      "036000291452;\"olio; extra\"\n");
  const auto r = RunCli({"--quiet", "--check", "verify", "--layout", "gs1", "--dpi", "300",
                         "--report", (dir_ / "report.csv").string(), "--batch", list.string(),
                         "--out-dir", (dir_ / "out").string()});
  EXPECT_EQ(r.status, 1);
  const auto verdicts = ReportColumn("esito");
  ASSERT_EQ(verdicts.size(), 3u);
  EXPECT_EQ(verdicts[0], std::make_pair(std::string("5901234123457"), std::string("leggibile")));
  EXPECT_EQ(verdicts[1].first, "4006381333932");
  EXPECT_NE(verdicts[1].second.find("cifra di controllo errata"), std::string::npos);
  EXPECT_EQ(verdicts[2], std::make_pair(std::string("036000291452"), std::string("leggibile")));
  // 4 dots at 300 dpi, the file's name with its quoted ";", the UPC-A read as UPC-A.
  EXPECT_EQ(ReportColumn("X mm")[0].second, "0,339");
  EXPECT_EQ(ReportColumn("X %")[0].second, "103");
  EXPECT_EQ(ReportColumn("punti per modulo")[0].second, "4");
  EXPECT_EQ(ReportColumn("margini GS1")[0].second, "sì");
  EXPECT_EQ(ReportColumn("file")[2].second, (dir_ / "out" / "olio; extra.bmp").string());
  EXPECT_EQ(ReportColumn("lettura")[2].second, "036000291452");
  EXPECT_EQ(ReportColumn("prove di robustezza")[0].second,
            "barre più larghe di un punto: letto; più strette di un punto: letto; a metà "
            "risoluzione: letto");
  EXPECT_EQ(ReportColumn("simbologia")[2].second, "UPC-A");
}

TEST_F(Scan, VectorFileIsReadAtThePrintersResolution) {
  // No --dpi: drawn at exactly 0.330 mm, read at 300 dpi (3.9 dots a module).
  auto r =
      RunCli({"--quiet", "--scan", "--layout", "gs1", "--report", (dir_ / "report.csv").string(),
              "--output", (dir_ / "a.svg").string(), "5901234123457"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir_ / "a.svg"));
  EXPECT_EQ(ReportColumn("punti per modulo")[0].second, "3,90");
  EXPECT_EQ(ReportColumn("X mm")[0].second, "0,330");
  // 0.12 mm is 1.4 dots at 300 dpi: bars of one and two dots that no reader tells apart.
  r = RunCli({"--quiet", "--scan", "--layout", "gs1", "--x", "0.12", "--output",
              (dir_ / "b.svg").string(), "5901234123457"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("non leggibile: moduli troppo stretti: nessun file scritto"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir_ / "b.svg"));
}

TEST_F(Scan, TheToolStartsWithoutTheReaderAndOpensItBesideItselfAtTheFirstRead) {
  if (!testing::kHaveShell) GTEST_SKIP() << "bash and the ELF loader's trace are POSIX";
  // What the loader maps at start-up: neither zxing-cpp nor (with the runtime linked in) the
  // shared C++ runtime it needs.
  auto r = testing::RunShell("LD_TRACE_LOADED_OBJECTS=1 \"$CLI\"");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("libc.so"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("libZXing"), std::string::npos) << r.out;

  // The tool alone, without its module: it runs, and a read is refused in Italian.
  const fs::path alone = dir_ / "alone";
  fs::create_directories(alone);
  r = testing::RunShell("cp \"$CLI\" " + testing::ShellQuote(alone.string()) + " && cd " +
                        testing::ShellQuote(alone.string()) +
                        " && ./codicebarre-cli --quiet 5901234123457 && ./codicebarre-cli --scan "
                        "5901234123457");
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(fs::exists(alone / "5901234123457.bmp"));
  EXPECT_NE(r.err.find("--scan: il lettore dei disegni non si carica ("), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("codicebarre-reader.so"), std::string::npos) << r.err;
}

TEST_F(Scan, EveryLabelIsReadBackAsItsPageIsWritten) {
  if (!testing::kHaveZbar) GTEST_SKIP() << "needs zbarimg";
  const fs::path list = WriteList("codice\n5901234123457\n5901234123458\n96385074\n");
  // One roll label a page: each verdict against zbarimg on the page written. A reduction of
  // 0.2 mm takes 2 of the 3 dots of every bar at 203 dpi.
  for (const char* reduction : {"0", "0.2"}) {
    SCOPED_TRACE(reduction);
    const auto r = RunCli({"--quiet", "--label", "50x30", "--dpi", "203", "--reduction", reduction,
                           "--report", (dir_ / "report.csv").string(), "--batch", list.string(),
                           "-f", "png", "--out-dir", (dir_ / "out").string(), "--overwrite"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto verdicts = ReportColumn("esito");
    const auto files = ReportColumn("file");
    ASSERT_EQ(verdicts.size(), 3u);
    int readable = 0;
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      SCOPED_TRACE(verdicts[i].first);
      EXPECT_EQ(files[i].second,
                (dir_ / "out" / ("etichette-" + std::to_string(i + 1) + ".png")).string());
      const auto zbar = testing::DecodeWithZbar(files[i].second);
      const bool ours = verdicts[i].second == "leggibile";
      EXPECT_EQ(ours, zbar && testing::SameNumber(*zbar, verdicts[i].first))
          << verdicts[i].second << " / zbarimg: " << zbar.value_or("(niente)");
      readable += ours;
    }
    EXPECT_EQ(readable, std::string(reduction) == "0" ? 2 : 0);
    EXPECT_EQ(ReportColumn("punti per modulo")[0].second, "3");
  }

  // --scan leaves the cell of a label that does not read empty, as a row that cannot be drawn.
  auto r = RunCli({"--quiet", "--scan", "--sheet", "3x8-70x37", "--batch", list.string(),
                   "--output", (dir_ / "e.pdf").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(fs::exists(dir_ / "e.pdf"));
  EXPECT_NE(r.err.find("riga 3: «5901234123458»: non leggibile: cifra di controllo errata "
                       "(dovrebbe essere 7): etichetta lasciata vuota (pagina 1, posto 2)"),
            std::string::npos)
      << r.err;
  r = RunCli({"--scan=warn", "--label", "50x30", "--batch", list.string(), "--output",
              (dir_ / "r.pdf").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("attenzione: riga 3: «5901234123458»: non leggibile: cifra di "
                       "controllo errata (dovrebbe essere 7) (stampata comunque)"),
            std::string::npos)
      << r.err;
}

}  // namespace
}  // namespace codicebarre
