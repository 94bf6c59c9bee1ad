// Label designs on the command line: the built-in layouts draw today's pages byte for byte, a
// saved design reopened draws the same page, counters number every copy once over pages, the GS1
// logistic label's symbols read back with their SSCC and element strings, and each refusal names
// its row and field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>

#include "engine/label_design/label_design.h"
#include "engine/page.h"
#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using namespace codicebarre::testing;

fs::path Write(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
  return file;
}

std::string Bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kList =
    "ean;nome;prezzo\n5901234123457;Caffè macinato;3,49\n96385074;Sale fino;0,40\n"
    "036000291452;Cereali;2\n4006381333931+12;Rivista;1\n";

// The built-in layouts are today's: the same bytes as the options they stand for.
TEST(LabelDesignCli, BuiltInLayoutsDrawTodaysPagesByteForByte) {
  const fs::path dir = FreshTestFolder("design");
  const fs::path list = Write(dir / "l.csv", kList);
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> pairs = {
      {{"--design", "standard", "--text-columns", "nome,prezzo"},
       {"--text-columns", "nome,prezzo"}},
      {{"--design", "simbolo", "--text-columns", "nome,prezzo"}, {}},
      {{"--design", "ean-qr", "--text-columns", "nome"}, {"--with-qr", "--text-columns", "nome"}},
      {{"--design", "standard", "--dpi", "300", "-f", "png"}, {"--dpi", "300", "-f", "png"}},
  };
  int n = 0;
  for (const auto& [with, without] : pairs) {
    SCOPED_TRACE(with[1]);
    const bool png = with.back() == "png";
    const fs::path a = dir / ("a" + std::to_string(n) + (png ? ".png" : ".pdf"));
    const fs::path b = dir / ("b" + std::to_string(n) + (png ? ".png" : ".pdf"));
    ++n;
    std::vector<std::string> argsA = {"-q",          "--sheet", "3x8-70x37", "-b",
                                      list.string(), "-o",      a.string()};
    std::vector<std::string> argsB = {"-q",          "--sheet", "3x8-70x37", "-b",
                                      list.string(), "-o",      b.string()};
    argsA.insert(argsA.end(), with.begin(), with.end());
    argsB.insert(argsB.end(), without.begin(), without.end());
    const ProcessResult ra = RunCli(argsA), rb = RunCli(argsB);
    ASSERT_EQ(ra.status, 0) << ra.err;
    ASSERT_EQ(rb.status, 0) << rb.err;
    const fs::path fa = png ? dir / ("a" + std::to_string(n - 1) + "-1.png") : a;
    const fs::path fb = png ? dir / ("b" + std::to_string(n - 1) + "-1.png") : b;
    ASSERT_TRUE(fs::exists(fa) && fs::exists(fb));
    EXPECT_TRUE(Bytes(fa) == Bytes(fb));
  }
}

const char* const kDesign = R"({ "versione": 1, "nome": "Scaffale", "larghezza": 70,
  "altezza": 37, "colore": "blu",
  "campi": [
    { "tipo": "simbolo", "x": 2, "y": 1, "larghezza": 44, "altezza": 26 },
    { "tipo": "testo", "x": 2, "y": 27, "larghezza": 66, "altezza": 4.5, "colonna": "nome",
      "punti": 9, "grassetto": true, "allineamento": "centro" },
    { "tipo": "prezzo", "x": 47, "y": 8, "larghezza": 21, "altezza": 8, "colonna": "prezzo",
      "punti": 16, "allineamento": "destra" },
    { "tipo": "testo", "x": 2, "y": 31.5, "larghezza": 30, "altezza": 4, "testo": "Lotto 7",
      "punti": 7 },
    { "tipo": "contatore", "x": 40, "y": 31.5, "larghezza": 28, "altezza": 4, "inizio": 1,
      "cifre": 5, "prima": "N. ", "punti": 7, "allineamento": "destra", "futuro": [1, 2] },
    { "tipo": "riquadro", "x": 0.5, "y": 0.5, "larghezza": 69, "altezza": 36 }
  ] })";

// A design saved again by the program (its unknown keys kept) draws the same page byte for byte;
// every copy over two pages gets its own counter value, once.
TEST(LabelDesignCli, ASavedDesignDrawsTheSamePagesAndCountersAreUnique) {
  if (!kHaveShell) GTEST_SKIP() << "needs poppler";
  const fs::path dir = FreshTestFolder("design");
  std::string rows = "ean;nome;prezzo\n";
  for (int i = 0; i < 10; ++i) rows += "5901234123457;Prodotto " + std::to_string(i) + ";1,5\n";
  const fs::path list = Write(dir / "l.csv", rows);
  const fs::path first = Write(dir / "scaffale.etichetta", kDesign);
  design::LabelDesign d;
  ASSERT_FALSE(design::FromJson(kDesign, &d));
  const fs::path saved = Write(dir / "salvato.etichetta", design::ToJson(d));
  EXPECT_NE(Bytes(saved).find("\"colore\": \"blu\""), std::string::npos) << Bytes(saved);
  const fs::path a = dir / "a.pdf", b = dir / "b.pdf";
  for (const auto& [file, pdf] : {std::pair{first, a}, std::pair{saved, b}}) {
    const ProcessResult r = RunCli({"--sheet", "3x8-70x37", "-b", list.string(), "--design",
                                    file.string(), "--copies", "3", "-o", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("30 etichette su 2 pagine"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(Bytes(a) == Bytes(b));
  ASSERT_EQ(PdfPageCount(a), 2);
  const std::string text = PdfText(a);
  std::map<std::string, int> seen;
  const std::regex number("N\\. (\\d{5})");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), number);
       it != std::sregex_iterator(); ++it)
    ++seen[(*it)[1]];
  ASSERT_EQ(seen.size(), 30u) << text;
  for (int i = 1; i <= 30; ++i) {
    char want[8];
    std::snprintf(want, sizeof want, "%05d", i);
    EXPECT_EQ(seen[want], 1) << want;
  }
  EXPECT_NE(text.find("€ 1,50"), std::string::npos);
  EXPECT_NE(text.find("Prodotto 9"), std::string::npos);
  // --counter gives the first number and the step.
  const ProcessResult c = RunCli({"--sheet", "3x8-70x37", "-b", list.string(), "--design",
                                  first.string(), "--counter", "1000,10", "-o", a.string()});
  ASSERT_EQ(c.status, 0) << c.err;
  const std::string counted = PdfText(a);
  EXPECT_NE(counted.find("N. 01000"), std::string::npos) << counted;
  EXPECT_NE(counted.find("N. 01090"), std::string::npos) << counted;
  EXPECT_EQ(counted.find("N. 01100"), std::string::npos) << counted;
  if (kHaveZxing) {
    const std::optional<gfx::Bitmap> page = RenderPdfPage(a, 1, 300);
    ASSERT_TRUE(page);
    EXPECT_EQ(DecodeWithZxing(CropMm(*page, Box{2, 1, 46, 27}, 300)).value_or(""), "5901234123457");
  }
}

// GS1's logistic label: the SSCC (00) in its own GS1-128, the other AIs in another, both read
// back by zxing-cpp with their element strings; an SSCC with a wrong check digit is refused by
// its row.
TEST(LabelDesignCli, TheLogisticLabelsSymbolsReadBack) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler and zxing-cpp";
  const fs::path dir = FreshTestFolder("design");
  const fs::path list = Write(
      dir / "pallet.csv",
      "stringa;mittente\n"
      "(00)376104250021234569(02)05901234123457(37)12(10)L12(15)271231;Pastificio Rossi, Parma\n"
      "(00)376104250021234568(02)05901234123457(37)12;Pastificio Rossi, Parma\n"
      "(00)376104250021234576(01)15901234123454(10)AB7(17)280630;Pastificio Rossi\n");
  const fs::path pdf = dir / "pallet.pdf";
  const ProcessResult r = RunCli({"--label", "105x148", "-s", "gs1-datamatrix", "-b", list.string(),
                                  "--design", "logistica", "-o", pdf.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("riga 3: «(00)376104250021234568"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("2 etichette su 2 pagine, 1 riga non stampata"), std::string::npos) << r.err;
  ASSERT_EQ(PdfPageCount(pdf), 2);
  const std::string gs = "\x1D";
  const struct {
    std::string sscc, other;
  } want[] = {
      {"00376104250021234569", "02059012341234573712" + gs + "10L12" + gs + "15271231"},
      {"00376104250021234576", "0115901234123454" + std::string("10AB7") + gs + "17280630"},
  };
  for (int p = 0; p < 2; ++p) {
    SCOPED_TRACE(p + 1);
    const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, p + 1, 300);
    ASSERT_TRUE(page);
    const std::optional<SymbolReading> sscc =
        ReadGs1WithZxing(CropMm(*page, {0, 105, 105, 146}, 300));
    const std::optional<SymbolReading> other =
        ReadGs1WithZxing(CropMm(*page, {0, 65, 105, 105}, 300));
    ASSERT_TRUE(sscc && other);
    EXPECT_EQ(sscc->Identifier, "]C1");
    EXPECT_EQ(sscc->Text, want[p].sscc);
    EXPECT_EQ(other->Identifier, "]C1");
    EXPECT_EQ(other->Text, want[p].other);
  }
  const std::string text = PdfText(pdf);
  EXPECT_NE(text.find("(00) 376104250021234569"), std::string::npos) << text;
  EXPECT_NE(text.find("LOTTO"), std::string::npos) << text;
  EXPECT_NE(text.find("SCADENZA"), std::string::npos) << text;
}

TEST(LabelDesignCli, RefusalsNameTheRowTheFieldAndTheFile) {
  const fs::path dir = FreshTestFolder("design");
  const fs::path list =
      Write(dir / "l.csv", "ean;nome;prezzo\n5901234123457;Tè;abc\n96385074;Sale;1\n");
  const fs::path design = Write(dir / "d.etichetta", kDesign);
  const fs::path pdf = dir / "o.pdf";
  const ProcessResult r = RunCli({"--sheet", "3x8-70x37", "-b", list.string(), "--design",
                                  design.string(), "-o", pdf.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("riga 2: «5901234123457»: campo 3 (prezzo): "), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("etichetta lasciata vuota (pagina 1, posto 1)"), std::string::npos) << r.err;
  const struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{"--design", Write(dir / "new.etichetta", "{\"versione\": 3}").string()},
       "più nuova di questo programma"},
      {{"--design", Write(dir / "bad.etichetta",
                          "{\"versione\": 1, \"larghezza\": 70, \"altezza\": 37, \"campi\": [{"
                          "\"tipo\": \"testo\", \"x\": 60, \"y\": 1, \"larghezza\": 20, "
                          "\"altezza\": 5, \"testo\": \"x\", \"rotazione\": 90}]}")
                        .string()},
       "campo 1 (testo): esce dall'etichetta"},
      {{"--design", (dir / "manca.etichetta").string()}, "né un file che si possa leggere"},
      {{"--design", "logistica"}, "il modello è per etichette di 105 × 148 mm"},
      {{"--design", design.string(), "--grade"}, "non valgono ancora con un modello a campi"},
      {{"--counter", "5"}, "--counter vale con un modello"},
      {{"--design", design.string(), "--counter", "5,0"}, "il passo è 0"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"--sheet",     "3x8-70x37", "-b",
                                     list.string(), "-o",        pdf.string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult e = RunCli(args);
    EXPECT_EQ(e.status, 2) << c.said << "\n" << e.err;
    EXPECT_NE(e.err.find(c.said), std::string::npos) << e.err;
  }
}

// The second symbol: the GS1 Digital Link QR Code of the row's GTIN (a UPC-E's expanded) beside
// the EAN/UPC, both read back; one farther than GS1's 50 mm from the EAN/UPC's centre is drawn
// with a warning.
TEST(LabelDesignCli, TheSecondSymbolCarriesTheRowsGtin) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler and zxing-cpp";
  const fs::path dir = FreshTestFolder("design");
  const fs::path list = Write(dir / "q.csv", "5901234123457;ean-13\n01234565;upc-e\n");
  const fs::path design = Write(dir / "q.etichetta", R"({ "versione": 1, "larghezza": 70,
    "altezza": 37, "campi": [
      { "tipo": "simbolo", "x": 1, "y": 2, "larghezza": 42, "altezza": 33 },
      { "tipo": "qr_gs1", "x": 45, "y": 6, "larghezza": 24, "altezza": 24 } ] })");
  const fs::path pdf = dir / "q.pdf";
  // Read back as drawn, both symbols of each label, with the report's row.
  const fs::path report = dir / "q-report.csv";
  const ProcessResult r =
      RunCli({"--sheet", "3x8-70x37", "-b", list.string(), "--symbology-column", "2", "--design",
              design.string(), "--scan", "--report", report.string(), "-o", pdf.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string reported = Bytes(report);
  EXPECT_NE(reported.find("5901234123457"), std::string::npos) << reported;
  EXPECT_NE(reported.find("01234565"), std::string::npos) << reported;
  EXPECT_EQ(r.err.find("attenzione"), std::string::npos) << r.err;
  const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, 1, 300);
  ASSERT_TRUE(page);
  const SheetTemplate& sheet = *FindSheet("3x8-70x37");
  const char* gtins[] = {"05901234123457", "00012345000065"};
  for (int i = 0; i < 2; ++i) {
    const Box cell = sheet.Cell(i);
    const std::optional<SymbolReading> qr = ReadGs1WithZxing(
        CropMm(*page, {cell.Left + 44, cell.Top + 5, cell.Left + 70, cell.Top + 31}, 300));
    ASSERT_TRUE(qr) << i;
    EXPECT_EQ(qr->Identifier, "]Q1");
    EXPECT_EQ(qr->Text, std::string("https://id.gs1.org/01/") + gtins[i]);
    EXPECT_TRUE(ReadFamilyWithZxing(
        CropMm(*page, {cell.Left, cell.Top, cell.Left + 44, cell.Bottom}, 300), false));
  }
  const fs::path far = Write(dir / "far.etichetta", R"({ "versione": 1, "larghezza": 105,
    "altezza": 74, "campi": [
      { "tipo": "simbolo", "x": 1, "y": 2, "larghezza": 42, "altezza": 27 },
      { "tipo": "qr_gs1", "x": 80, "y": 50, "larghezza": 24, "altezza": 24 } ] })");
  const ProcessResult w = RunCli(
      {"--label", "105x74", "-b", list.string(), "--design", far.string(), "-o", pdf.string()});
  EXPECT_EQ(w.status, 0) << w.err;
  EXPECT_NE(w.err.find("attenzione: --design: campo 2 (qr_gs1): arriva a 100,7 mm dal centro del "
                       "simbolo: GS1 chiede il simbolo 2D entro 50 mm"),
            std::string::npos)
      << w.err;
}

}  // namespace
}  // namespace codicebarre
