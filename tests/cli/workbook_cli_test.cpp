// Lists in spreadsheet workbooks from the real codicebarre-cli: the same labels from the CSV, the
// XLSX and the ODS LibreOffice and openpyxl wrote of it; numbers that lost their leading zeros;
// the sheet chosen; the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/cli/run_process.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using namespace codicebarre::testing;

const fs::path kData = CODICEBARRE_WORKBOOKS_DIR;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WorkbookLists, TheSameLabelsFromTheCsvTheXlsxAndTheOds) {
  const fs::path dir = FreshTestFolder("workbook-labels");
  std::string first;
  for (const char* list : {"listino.csv", "listino_openpyxl.xlsx", "listino_libreoffice.xlsx",
                           "listino_libreoffice.ods"}) {
    SCOPED_TRACE(list);
    const fs::path pdf = dir / (std::string(list) + ".pdf");
    const ProcessResult r =
        RunCli({"--sheet", "3x8-70x37", "-b", (kData / list).string(), "--columns", "Codice",
                "--text-columns", "Nome,Prezzo", "-o", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("6 etichette su 1 pagina"), std::string::npos) << r.err;
    // The UPC-A stored as a number lost its leading 0: it comes back, and the row says so.
    if (std::string(list) != "listino.csv") {
      EXPECT_NE(r.err.find("riga 4: zeri iniziali aggiunti"), std::string::npos) << r.err;
    }
    const std::string bytes = Bytes(pdf);
    ASSERT_GT(bytes.size(), 1000u);
    if (first.empty())
      first = bytes;
    else
      EXPECT_TRUE(bytes == first) << "the PDF differs from the CSV's";
  }
}

TEST(WorkbookLists, NumbersPaddedToTheRowsKindAndDecimalsRefused) {
  const fs::path dir = FreshTestFolder("workbook-numbers");
  // Files, one per code; under -s ean-13 the UPC-A's 11 digits become 13.
  ProcessResult r = RunCli({"-b", (kData / "listino_openpyxl.xlsx").string(), "--columns", "Codice",
                            "-s", "ean-13", "--format", "svg", "--out-dir", dir.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "0036000291452.svg"));
  EXPECT_TRUE(fs::exists(dir / "8001234567897.svg"));
  // Under "Automatico" the nearest length: an EAN-8 of 7 digits gets its 0; 12,5 is refused.
  r = RunCli({"-b", (kData / "numeri.xlsx").string(), "--columns", "1", "--format", "svg",
              "--out-dir", dir.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::exists(dir / "01234565.svg"));
  EXPECT_TRUE(fs::exists(dir / "5901234123457.svg"));
  EXPECT_NE(r.err.find("riga 2: «12,5»: il codice è un numero con decimali (12,5)"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("riga 3: zeri iniziali aggiunti"), std::string::npos) << r.err;
}

TEST(WorkbookLists, TheSheetByNameOrNumberAndTheRefusals) {
  const fs::path dir = FreshTestFolder("workbook-refusals");
  const std::string ods = (kData / "listino_libreoffice.ods").string();
  // The hidden sheet, by name: its one row is a header, so no code.
  ProcessResult r = RunCli({"-b", ods, "--worksheet", "Note", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("intestazione saltata: \"solo per l'ufficio\""), std::string::npos) << r.err;
  // By number; files named by their codes ("Perché no?" is no name on Windows).
  r = RunCli({"-b", ods, "--worksheet", "1", "--columns", "Codice", "--dry-run"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE((r.out + r.err).find("6 disegni riusciti"), std::string::npos) << r.out << r.err;

  {
    std::ofstream(dir / "finto.xlsx") << "5901234123457;Caffè\n";
    std::ofstream(dir / "elenco.csv") << "5901234123457;Caffè\n";
    std::ofstream(dir / "cifrato.xlsx", std::ios::binary)
        << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(1024, '\0');
  }
  struct Case {
    std::vector<std::string> args;
    const char* says;
  };
  const std::vector<Case> cases = {
      {{"-b", ods, "--worksheet", "Prezzi"},
       "il foglio \"Prezzi\" non c'è: la cartella di lavoro ha i fogli \"Listino\", \"Note\" "
       "(nascosto)"},
      {{"-b", (dir / "finto.xlsx").string()}, "ma il contenuto non è XLSX né ODS"},
      {{"-b", (dir / "cifrato.xlsx").string()}, "protetto da password o nel vecchio formato .xls"},
      {{"-b", (dir / "elenco.csv").string(), "--worksheet", "1"},
       "--worksheet vale per una cartella di lavoro XLSX o ODS"},
      {{"--sheet", "3x8-70x37", "-o", (dir / "x.pdf").string(), "-b", ods, "--worksheet", "9"},
       "il foglio \"9\" non c'è"},
      {{"--worksheet", "1", "5901234123457"}, "--worksheet valgono per --batch"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    r = RunCli(c.args);
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(dir / "x.pdf"));
  // A workbook on standard input is refused, not read as lines of text.
  r = RunCli({"--sheet", "3x8-70x37", "-o", (dir / "x.pdf").string(), "-b", "-"},
             kData / "listino_openpyxl.xlsx");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("una cartella di lavoro (XLSX, ODS) non si legge dallo standard input"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir / "x.pdf"));
}

}  // namespace
}  // namespace codicebarre
