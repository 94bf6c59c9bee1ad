// Labels from the real codicebarre-cli: every template with lists of products (accented and long
// names, a bad row), the PDF read back by poppler at 300 and 600 dpi cell by cell with zxing-cpp
// and zbarimg, each symbol's place against its cell's design; roll pages, ZPL read back, and the
// refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/check_digit.h"
#include "engine/page.h"
#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"
#include "tests/support/vector_readback.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

namespace fs = std::filesystem;
using namespace codicebarre::testing;

// Serves twice: WriteList writes the row to the list given to the tool, and the checks then look
// for the same code, name and price in the PDF.
struct Row {
  std::string code, name, price;
  bool bad = false;  // a row the tool cannot draw
};

// The products of the lists: EAN-13 and EAN-8, accents, letters outside Latin-1, a name too long
// for any label.
const std::vector<Row> kShop = {
    {"5901234123457", "Caffè macinato", "€ 3,49"},
    {"4006381333931", "Perché no: tè verde", "€ 2,10"},
    {"96385074", "Łódź żurek", "€ 0,99"},
    {"8001234567897", "Olio extravergine di oliva, bottiglia da un litro con tappo dosatore",
     "€ 12,90"},
    {"5012345678900", "Biscotti", "€ 1,50"},
};
const std::vector<Row> kWithBadRow = {
    {"4006381333931", "Tè nero", "€ 4,00"},
    {"ABC123", "Codice sbagliato", "€ 9,99", true},
    {"5901234123457", "Pasta di semola di grano duro trafilata al bronzo, un chilo", "€ 1,99"},
    {"96385074", "Sale", "€ 0,40"},
};

// Fields are written without quotes, so a row must not hold a semicolon, a quote or a line break;
// commas, as in "€ 3,49", are fine. The header lets the tests choose columns by title
// ("nome,prezzo") or by number ("2,3"). The stream closes on return, so the file is complete
// before the tool reads it.
fs::path WriteList(const fs::path& dir, const std::string& name, const std::vector<Row>& rows) {
  const fs::path file = dir / name;
  std::ofstream out(file, std::ios::binary);
  out << "ean;nome;prezzo\r\n";
  for (const Row& r : rows) out << r.code << ";" << r.name << ";" << r.price << "\r\n";
  return file;
}

// The design's place of the first bar and of the bars' top in a cell.
struct Design {
  // Millimetres from the cell's top left corner. The first two are compared with the measured bar;
  // symbolTop is the base for the height at which the bar is looked for.
  double left, top, symbolTop;
};
// Asks PlanLabel for the layout with default settings and the given number of text lines, so it
// fits only labels made with no other setting changed.
Design DesignOf(double w, double h, const std::string& code, int lines) {
  LabelSettings s;
  s.TextLines = lines;
  LabelPlan p;
  EXPECT_FALSE(PlanLabel(w, h, s, FromUtf8(code), &p));
  // The planned width includes the blank margins beside the bars, so the first bar lies one left
  // margin inside it: 11 modules for EAN-13 and 7 for EAN-8. With a module of 0.33 mm that is 3.63
  // or 2.31 mm. Any length other than 13 is taken for EAN-8, so a new kind of code needs its own
  // margin here.
  const double margin = (code.size() == 13 ? 11 : 7) * p.ModuleMm;
  return {(w - p.SymbolWidthMm) / 2 + margin, p.SymbolTopMm, p.SymbolTopMm};
}

// Checks every cell of a sheet written from rows, starting at cell start, at dpi.
void CheckSheetPdf(const fs::path& pdf, const SheetTemplate& sheet, const std::vector<Row>& rows,
                   int start, int dpi, const fs::path& dir) {
  // Here start is the number of cells skipped, counted from 0, while the tool's --start counts
  // from 1.
  const int perPage = sheet.LabelsPerPage();
  const int cells = start + static_cast<int>(rows.size());
  // Rounds up: 5 rows on a sheet of 24 give (5 + 23) / 24 = 1 page, and 14 cells on a sheet of 8
  // give 21 / 8 = 2.
  const int pages = (cells + perPage - 1) / perPage;
  ASSERT_EQ(PdfPageCount(pdf), pages);
  const auto size = PdfPageMm(pdf);
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->first, sheet.PageWidthMm, 0.01);
  EXPECT_NEAR(size->second, sheet.PageHeightMm, 0.01);
  const std::string text = PdfText(pdf);
  // The text is that of the whole document, so this shows that the words are there but not in
  // which cell. Names are sought by their first ten bytes, not letters: "Łódź żurek" gives "Łódź
  // ż".
  for (const Row& r : rows) {
    if (r.bad) {
      EXPECT_EQ(text.find(r.name), std::string::npos) << r.name;
      continue;
    }
    EXPECT_NE(text.find(r.price), std::string::npos) << r.price;
    // A long name is cut with an ellipsis; its start is there.
    EXPECT_NE(text.find(r.name.substr(0, 10)), std::string::npos) << r.name << "\n" << text;
  }
  for (int page = 1; page <= pages; ++page) {
    const std::optional<gfx::Bitmap> picture = RenderPdfPage(pdf, page, dpi);
    ASSERT_TRUE(picture);
    for (int cell = 0; cell < perPage; ++cell) {
      // The row that belongs in this cell: negative for cells skipped before the start, and past
      // the last row for cells left over at the end.
      const int index = (page - 1) * perPage + cell - start;
      SCOPED_TRACE(::testing::Message() << sheet.Name << " at " << dpi << " dpi, page " << page
                                        << ", cell " << cell + 1);
      const Box box = sheet.Cell(cell);
      // Cropping leaves one label for the readers, so a neighbour's code cannot be taken for this
      // one, and makes the measured places relative to the cell, as those of Design are.
      const gfx::Bitmap crop = CropMm(*picture, box, dpi);
      const Readings read = ReadBoth(crop, dir);
      // The bounds come before rows[index], which is valid only inside them. In a cell that must
      // be empty neither reader may find anything.
      if (index < 0 || index >= static_cast<int>(rows.size()) || rows[index].bad) {
        // The message is built only when the check fails, that is when there is a value, so the
        // optional is not read while empty.
        EXPECT_FALSE(read.zxing) << *read.zxing;
        EXPECT_FALSE(read.zbar) << *read.zbar;
        continue;
      }
      const Row& row = rows[index];
      // An unread symbol becomes "-", which fails as a mismatch and shows in the message.
      EXPECT_TRUE(SameNumber(read.zxing.value_or("-"), row.code)) << read.zxing.value_or("-");
      EXPECT_TRUE(SameNumber(read.zbar.value_or("-"), row.code)) << read.zbar.value_or("-");
      // Two text lines, to match the "nome,prezzo" given to the tool; another number of text
      // columns would need another design.
      const Design design = DesignOf(sheet.LabelWidthMm, sheet.LabelHeightMm, row.code, 2);
      // The height given is 3 mm below the planned top of the symbol, so that it falls within the
      // bars and not on their edge.
      const std::optional<BarOrigin> bar = FirstBar(crop, dpi, design.symbolTop + 3);
      ASSERT_TRUE(bar);
      // At 300 dpi a pixel is 25.4 / 300 = 0.085 mm, so 0.2 mm allows a little over two pixels,
      // and between four and five at 600 dpi.
      EXPECT_NEAR(bar->leftMm, design.left, 0.2);
      EXPECT_NEAR(bar->topMm, design.top, 0.2);
    }
  }
}

TEST(Labels, EveryTemplateWithEveryListReadsBackCellByCell) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler, zbarimg and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  const fs::path shop = WriteList(dir, "negozio.csv", kShop);
  const fs::path bad = WriteList(dir, "errori.csv", kWithBadRow);
  for (const SheetTemplate& sheet : SheetTemplates()) {
    SCOPED_TRACE(sheet.Name);
    // A label where an EAN-13 with two text lines does not fit at 80 % refuses the run.
    LabelSettings s;
    s.TextLines = 2;
    LabelPlan plan;
    const bool fits =
        !PlanLabel(sheet.LabelWidthMm, sheet.LabelHeightMm, s, u"5901234123457", &plan);
    for (const auto& [list, rows, dpi] :
         {std::tuple{shop, kShop, 300}, std::tuple{bad, kWithBadRow, 600}}) {
      const fs::path pdf = dir / (sheet.Name + "-" + list.stem().string() + ".pdf");
      const ProcessResult r = RunCli({"--sheet", sheet.Name, "-b", list.string(), "--text-columns",
                                      "nome,prezzo", "-o", pdf.string()});
      if (!fits) {
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("troppo piccola"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("ne servono almeno"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nessun file scritto"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(pdf));
        continue;
      }
      const bool hasBad = list == bad;
      EXPECT_EQ(r.status, hasBad ? 1 : 0) << r.err;
      if (hasBad) {
        // The bad row is line 3 (after the header) and its cell, the second, is said to be empty.
        EXPECT_NE(r.err.find("riga 3: «ABC123»"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("etichetta lasciata vuota (pagina 1, posto 2)"), std::string::npos)
            << r.err;
      }
      CheckSheetPdf(pdf, sheet, rows, 0, dpi, dir);
    }
  }
}

// One rule for a row, on labels as in a batch: a GS1 row is drawn as its kind in its own cell
// wherever it stands, one its rule refuses is refused alone and the other rows are printed in
// their own cells; blanks around a code are trimmed; the wording of a refusal is the batch's; the
// X line is said only for the kinds the run prints.
TEST(Labels, OneRowRuleAsInABatch) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  const SheetTemplate& wide = *FindSheet("2x7-99.1x38.1");
  const fs::path pdf = dir / "k.pdf";
  const auto readsOn = [&](const SheetTemplate& on, int cell) {
    const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, 1, 300);
    if (!page) return std::string("no page");
    return DecodeWithZxing(CropMm(*page, on.Cell(cell), 300), false).value_or("");
  };
  for (const bool gs1First : {true, false}) {
    SCOPED_TRACE(gs1First ? "the GS1 row first" : "the GS1 row second");
    const fs::path list = dir / "k.csv";
    std::ofstream(list, std::ios::binary)
        << (gs1First ? "5901234123457;gs1-128\n96385074;ean-8\n(01)05901234123458;gs1-128\n"
                     : "96385074;ean-8\n(01)05901234123458;gs1-128\n5901234123457;gs1-128\n");
    const ProcessResult r = RunCli(
        {"--sheet", wide.Name, "-b", list.string(), "--symbology-column", "2", "-o", pdf.string()});
    EXPECT_EQ(r.status, 1) << r.err;
    const std::string refused = gs1First ? "3" : "2";
    EXPECT_NE(r.err.find("riga " + refused + ": «(01)05901234123458»: "), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("etichetta lasciata vuota (pagina 1, posto " + refused + ")"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 etichette su 1 pagina, 1 riga non stampata"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("EAN-8 su etichette"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("GS1-128 su etichette"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("EAN-13 su etichette"), std::string::npos) << r.err;
    EXPECT_EQ(readsOn(wide, gs1First ? 1 : 0), "96385074");
    {
      const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, 1, 300);
      ASSERT_TRUE(page.has_value());
      const std::optional<SymbolReading> gs1 =
          ReadGs1WithZxing(CropMm(*page, wide.Cell(gs1First ? 0 : 2), 300));
      ASSERT_TRUE(gs1.has_value());
      EXPECT_EQ(gs1->Identifier, "]C1");
      EXPECT_EQ(gs1->Text, "0105901234123457");
    }
    EXPECT_EQ(readsOn(wide, gs1First ? 2 : 1), "");
  }
  const SheetTemplate& sheet = *FindSheet("3x8-70x37");
  const auto cellReads = [&](int cell) { return readsOn(sheet, cell); };
  // Blanks around a code typed on the command line, as for one code's file.
  const ProcessResult blanks =
      RunCli({"--sheet", sheet.Name, "-o", pdf.string(), " 5901234123457 "});
  EXPECT_EQ(blanks.status, 0) << blanks.err;
  EXPECT_NE(blanks.err.find("codice 1: spazi tolti prima e dopo il codice"), std::string::npos)
      << blanks.err;
  EXPECT_EQ(blanks.err.find("EAN-8 su etichette"), std::string::npos) << blanks.err;
  EXPECT_EQ(cellReads(0), "5901234123457");
  // A row the list itself spoils is named by its code cell, as in a batch.
  const fs::path quote = dir / "quote.csv";
  std::ofstream(quote, std::ios::binary) << "\"5901234123457;pasta\n96385074;sale\n";
  const ProcessResult spoilt =
      RunCli({"--sheet", sheet.Name, "-b", quote.string(), "-o", pdf.string()});
  EXPECT_EQ(spoilt.status, 1);
  EXPECT_NE(spoilt.err.find("riga 1: «5901234123457»: virgolette aperte e non chiuse: etichetta "
                            "lasciata vuota (pagina 1, posto 1)"),
            std::string::npos)
      << spoilt.err;
  // An ITF-14 row with an add-on cell: the batch's words.
  const fs::path itf = dir / "itf.csv";
  std::ofstream(itf, std::ios::binary) << "15901234123454;itf-14;05\n";
  const std::string said =
      "riga 1: «15901234123454+05»: ITF-14 non porta componenti aggiuntive: la colonna "
      "--addon-column ha \"05\"";
  const ProcessResult batch = RunCli({"-b", itf.string(), "--symbology-column", "2",
                                      "--addon-column", "3", "--out-dir", dir.string()});
  EXPECT_EQ(batch.status, 1);
  EXPECT_NE(batch.err.find(said), std::string::npos) << batch.err;
  const ProcessResult labels =
      RunCli({"--sheet", sheet.Name, "-b", itf.string(), "--symbology-column", "2",
              "--addon-column", "3", "-o", pdf.string()});
  EXPECT_EQ(labels.status, 1);
  EXPECT_NE(labels.err.find(said + ": etichetta lasciata vuota"), std::string::npos) << labels.err;
  fs::remove_all(dir);
}

TEST(Labels, StartCopiesAndACustomSheet) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler, zbarimg and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  const fs::path pdf = dir / "custom.pdf";
  // A5 with 2 x 4 labels of 60 x 40 mm, margins 10 and 15, gaps 8 and 5: three copies of each
  // of three codes from the fifth label: 5 + 9 = 14 cells on two pages.
  const ProcessResult r =
      RunCli({"--sheet",       "custom",   "--page",       "A5",    "--grid", "2x4",
              "--label",       "60x40",    "--margins",    "10,15", "--gap",  "8,5",
              "--start",       "6",        "--copies",     "3",     "-o",     pdf.string(),
              "5901234123457", "96385074", "4006381333931"});
  // Fatal, because without the PDF each check that follows would fail for the same reason.
  ASSERT_EQ(r.status, 0) << r.err;
  // The sheet is worked out by hand from the options, so the tool's own reading of them is tested
  // as well.
  SheetTemplate sheet;
  sheet.PageWidthMm = 148;
  sheet.PageHeightMm = 210;
  sheet.Columns = 2;
  sheet.Rows = 4;
  sheet.LabelWidthMm = 60;
  sheet.LabelHeightMm = 40;
  sheet.LeftMm = 10;
  sheet.TopMm = 15;
  // The pitch goes from one label's edge to the same edge of the next, so it is label plus gap: 60
  // + 8 = 68 across and, below, 40 + 5 = 45 down.
  sheet.PitchXMm = 68;
  sheet.PitchYMm = 45;
  sheet.Name = "custom";
  ASSERT_EQ(PdfPageCount(pdf), 2);
  // Copies of a code stay together, in the order the codes were given.
  const char* expected[] = {"5901234123457", "5901234123457", "5901234123457",
                            "96385074",      "96385074",      "96385074",
                            "4006381333931", "4006381333931", "4006381333931"};
  for (int page = 1; page <= 2; ++page) {
    const std::optional<gfx::Bitmap> picture = RenderPdfPage(pdf, page, 300);
    ASSERT_TRUE(picture);
    for (int cell = 0; cell < 8; ++cell) {
      // With --start 6 five cells stay empty. Cell 5 of page 1 gives index 0; page 2 begins at 8 -
      // 5 = 3, the first "96385074", and its cell 5 holds the last label, index 8.
      const int index = (page - 1) * 8 + cell - 5;
      const Readings read = ReadBoth(CropMm(*picture, sheet.Cell(cell), 300), dir);
      SCOPED_TRACE(::testing::Message() << "page " << page << ", cell " << cell + 1);
      if (index < 0 || index >= 9) {
        EXPECT_FALSE(read.zxing);
        continue;
      }
      EXPECT_TRUE(SameNumber(read.zxing.value_or("-"), expected[index]));
      EXPECT_TRUE(SameNumber(read.zbar.value_or("-"), expected[index]));
    }
  }
}

TEST(Labels, RollPagesAndZplReadBack) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler, zbarimg and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  const fs::path shop = WriteList(dir, "negozio.csv", kShop);
  for (const auto& [w, h] : {std::pair{50, 30}, std::pair{100, 50}}) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    const fs::path pdf = dir / ("rotolo-" + size + ".pdf");
    const ProcessResult r =
        RunCli({"--label", size, "-b", shop.string(), "--text-columns", "2,3", "-o", pdf.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(PdfPageCount(pdf), static_cast<int>(kShop.size()));
    const auto pageMm = PdfPageMm(pdf);
    ASSERT_TRUE(pageMm);
    EXPECT_NEAR(pageMm->first, w, 0.01);
    EXPECT_NEAR(pageMm->second, h, 0.01);
    for (std::size_t i = 0; i < kShop.size(); ++i) {
      const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, static_cast<int>(i) + 1, 300);
      ASSERT_TRUE(page);
      const Readings read = ReadBoth(*page, dir);
      EXPECT_TRUE(SameNumber(read.zxing.value_or("-"), kShop[i].code)) << i;
      EXPECT_TRUE(SameNumber(read.zbar.value_or("-"), kShop[i].code)) << i;
    }

    // Heads sold as 203, 300 and 600 dpi have 8, 12 and 24 dots per millimetre; any other
    // resolution is taken as written.
    for (const auto& [dpi, dotsPerMm] : {std::pair{203, 8.0}, std::pair{300, 12.0},
                                         std::pair{600, 24.0}, std::pair{400, 400 / 25.4}}) {
      SCOPED_TRACE(dpi);
      const fs::path zpl = dir / ("rotolo-" + size + "-" + std::to_string(dpi) + ".zpl");
      // Standard output, as for "| lp -o raw".
      const ProcessResult z = RunShell("\"$CLI\" -f zpl --dpi " + std::to_string(dpi) +
                                       " --label " + size + " -b " + ShellQuote(shop.string()) +
                                       " --text-columns 2,3 -o - > " + ShellQuote(zpl.string()));
      ASSERT_EQ(z.status, 0) << z.err;
      const std::vector<ZplReadBack> labels = ReadZpl(Slurp(zpl));
      ASSERT_EQ(labels.size(), kShop.size());
      for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i].width, std::lround(w * dotsPerMm));
        EXPECT_EQ(labels[i].length, std::lround(h * dotsPerMm));
        EXPECT_TRUE(
            SameNumber(DecodeWithZxing(labels[i].picture, false).value_or("-"), kShop[i].code))
            << i;
      }
    }
  }
  // The one-label example: a lone code to a 203-dpi printer.
  const ProcessResult one = RunShell("\"$CLI\" -f zpl --dpi 203 --label 50x30 -o - 5901234123457");
  ASSERT_EQ(one.status, 0) << one.err;
  const std::vector<ZplReadBack> labels = ReadZpl(one.out);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].width, 400);
  EXPECT_EQ(labels[0].length, 240);
  EXPECT_EQ(DecodeWithZxing(labels[0].picture, false).value_or("-"), "5901234123457");
  // The page and the report in the head's dots: 100 x 50 mm at 12 dots/mm, X in whole dots of it.
  const ProcessResult twelve =
      RunShell("\"$CLI\" -f zpl --dpi 300 --label 100x50 -o - 5901234123457");
  ASSERT_EQ(twelve.status, 0) << twelve.err;
  EXPECT_NE(twelve.out.find("^PW1200\n^LL600\n"), std::string::npos) << twelve.out.substr(0, 80);
  // 7 dots of 1/12 mm (of 1/11,81 mm it would be 0,593).
  EXPECT_NE(twelve.err.find("X = 0,583 mm (177 %) a 12 punti/mm (300 dpi), 7 punti"),
            std::string::npos)
      << twelve.err;
}

// The two codes fill the first two cells of one sheet, written as a PNG page into the folder given
// by --out-dir.
TEST(Labels, RasterPagesAtTheirResolutionInOneBit) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs zbarimg and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  const ProcessResult r = RunCli({"--sheet", "2x4-99.1x67.7", "--dpi", "300", "-f", "png",
                                  "--out-dir", dir.string(), "5901234123457", "96385074"});
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path page = dir / "etichette-1.png";
  ASSERT_TRUE(fs::exists(page)) << r.err;
  // 1 bit per pixel as the PNG header states it, A4 at 300 dpi.
  const std::string bytes = Slurp(page);
  // The header's place in a PNG is fixed: 8 bytes of signature, 4 of length, 4 of type, then width
  // and height of 4 each. So byte 24 is the bit depth and byte 25 the colour type.
  ASSERT_GT(bytes.size(), 26u);
  EXPECT_EQ(bytes[24], 1);
  EXPECT_EQ(bytes[25], 0);  // grey
  // A4 is 210 × 297 mm, which at 300 dpi is 2480.3 × 3507.9 pixels, rounded to the nearest.
  EXPECT_EQ(Identify(page, "%w %h").value_or(""), "2480 3508");
  // PNG states pixels per centimetre: 300 dpi is 118.11.
  EXPECT_NEAR(std::stod(Identify(page, "%x").value_or("0")), 300 / 2.54, 0.01);
  const std::optional<gfx::Bitmap> picture = ReadImageWithMagick(page);
  ASSERT_TRUE(picture);
  // The result is dereferenced at once, so the name must stay one that FindSheet knows, and the
  // same as the one given to the tool above.
  const SheetTemplate& sheet = *FindSheet("2x4-99.1x67.7");
  EXPECT_EQ(ReadBoth(CropMm(*picture, sheet.Cell(0), 300), dir).zxing.value_or("-"),
            "5901234123457");
  EXPECT_EQ(ReadBoth(CropMm(*picture, sheet.Cell(1), 300), dir).zbar.value_or("-"), "96385074");
}

// The list's price column printed as the print window prints a price: "€ 1,29" whichever mark
// and sign the cell holds; a price written with a thousands separator or three decimals fails its
// row, saying why.
TEST(Labels, PriceColumnIsPrintedAsThePrintWindowPrintsIt) {
  if (!kHaveShell) GTEST_SKIP() << "needs poppler";
  const fs::path dir = FreshTestFolder("labels");
  const std::vector<Row> rows = {
      {"5901234123457", "Caffè", "3,38"},
      {"4006381333931", "Tè", "1.29"},
      {"96385074", "Sale", "€ 0,99"},
      {"5012345678900", "Biscotti", "2,5 EUR"},
      {"8001234567897", "Olio", "1.290,00", true},
      {"8001234567897", "Aceto", "4,999", true},
      {"8001234567897", "Pane", "uno"},
  };
  const fs::path list = WriteList(dir, "prezzi.csv", rows);
  const fs::path pdf = dir / "prezzi.pdf";
  const ProcessResult r = RunCli(
      {"--label", "50x30", "-b", list.string(), "--text-columns", "2,3", "-o", pdf.string()});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("riga 6: «8001234567897»: \u00ab1.290,00\u00bb: scrivere il prezzo "
                       "senza separatore delle migliaia"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("riga 7: «8001234567897»: \u00ab4,999\u00bb: un prezzo ha al pi\u00f9 "
                       "due decimali"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("riga 8: «8001234567897»: prezzo \"uno\" non valido"), std::string::npos)
      << r.err;
  ASSERT_EQ(PdfPageCount(pdf), 4);
  const std::string text = PdfText(pdf);
  for (const char* price : {"\u20ac 3,38", "\u20ac 1,29", "\u20ac 0,99", "\u20ac 2,50"})
    EXPECT_NE(text.find(price), std::string::npos) << price << "\n" << text;
  std::size_t signs = 0;
  for (std::size_t at = text.find("\u20ac"); at != std::string::npos;
       at = text.find("\u20ac", at + 1))
    ++signs;
  EXPECT_EQ(signs, 4u) << text;
  EXPECT_EQ(text.find("EUR"), std::string::npos) << text;
  EXPECT_EQ(text.find("Olio"), std::string::npos) << text;
}

TEST(Labels, AnA4SheetAt1200DpiIsWrittenInBandsAndReadsLabelByLabel) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  // 24 numbers, one a cell, so that a label in the wrong cell shows.
  std::vector<std::string> codes;
  std::ofstream list(dir / "a4.csv", std::ios::binary);
  list << "ean\r\n";
  for (int i = 0; i < 24; ++i) {
    std::u16string code = FromUtf8("800123456" + std::to_string(100 + i * 7));
    ASSERT_FALSE(CompleteCheckDigit(&code));
    codes.push_back(ToUtf8(code));
    list << codes.back() << "\r\n";
  }
  list.close();
  const SheetTemplate& sheet = *FindSheet("3x8-70x37");
  const auto dot = [](double mm) { return static_cast<int>(std::lround(mm * 1200 / 25.4)); };
  std::vector<Piece> cells;
  for (int i = 0; i < 24; ++i) {
    const Box b = sheet.Cell(i);
    cells.push_back(
        {dot(b.Left), dot(b.Top), dot(b.Right) - dot(b.Left), dot(b.Bottom) - dot(b.Top)});
  }
  std::optional<std::size_t> pixels;
  for (const std::string format : {"png", "bmp"}) {
    SCOPED_TRACE(format);
    const ProcessResult r =
        RunCli({"--sheet", "3x8-70x37", "--dpi", "1200", "-f", format, "-b",
                (dir / "a4.csv").string(), "-o", (dir / ("a4." + format)).string()});
    ASSERT_EQ(r.status, 0) << r.err;
    const fs::path page = dir / ("a4-1." + format);
    // 1 bit per dot, as each header states it.
    const std::string bytes = Slurp(page);
    ASSERT_GT(bytes.size(), 30u);
    EXPECT_EQ(bytes[format == "png" ? 24 : 28], 1);
    const std::optional<GreyPieces> read = ReadPiecesWithStb(page, cells);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 9921);
    EXPECT_EQ(read->height, 14031);
    for (int i = 0; i < 24; ++i)
      EXPECT_EQ(DecodeWithZxing(read->pieces[i]).value_or("-"), codes[i]) << "cell " << i + 1;
    // The two files hold the same dots.
    if (pixels) {
      EXPECT_EQ(read->digest, *pixels);
    }
    pixels = read->digest;
  }
}

TEST(Labels, LabelsLargerThanAPictureAreReadBackAndWritten) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  // A metre square at 300 dpi is more dots than a picture the program holds: the read-back
  // rasterises the symbol's part of the label alone.
  const ProcessResult pdf =
      RunCli({"--label", "1000x1000", "--scan", "--report", (dir / "r.csv").string(), "-o",
              (dir / "big.pdf").string(), "5901234123457"});
  ASSERT_EQ(pdf.status, 0) << pdf.err;
  const std::vector<std::string> rows = Lines(Slurp(dir / "r.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find(";5901234123457;"), std::string::npos) << rows[1];
  EXPECT_NE(rows[1].find(";leggibile;"), std::string::npos) << rows[1];
  // 500 mm at 24 dots/mm, written a band at a time.
  const ProcessResult zpl =
      RunCli({"-q", "--label", "500x500", "--dpi", "600", "-f", "zpl", "--zpl-compress", "none",
              "--scan", "-o", (dir / "big.zpl").string(), "5901234123457"});
  ASSERT_EQ(zpl.status, 0) << zpl.err;
  const std::string head =
      "^XA\n^MNY\n^PW12000\n^LL12000\n^LH0,0\n^FO0,0^GFA,18000000,18000000,1500,";
  EXPECT_EQ(fs::file_size(dir / "big.zpl"), head.size() + 36'000'000 + 8);  // and "^FS\n^XZ\n"
  std::ifstream in(dir / "big.zpl", std::ios::binary);
  std::string start(head.size(), '\0');
  in.read(start.data(), static_cast<std::streamsize>(start.size()));
  EXPECT_EQ(start, head);
}

TEST(Labels, RefusalsSayWhyAndWriteNothing) {
  const fs::path dir = FreshTestFolder("labels");
  const fs::path out = dir / "no.pdf";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string said;
  };
  const Case cases[] = {
      // A grid beyond the page, with its numbers.
      {{"--sheet", "custom", "--grid", "3x9", "--label", "70x37", "5901234123457"},
       2,
       "arrivano a 210 × 333 mm su una pagina di 210 × 297 mm"},
      // A label smaller than the symbol at 80 %.
      {{"--label", "30x20", "5901234123457"}, 1, "ne servono almeno 30,9 × 21,8 mm"},
      {{"--label", "33x77", "--dpi", "611", "5901234123457"},
       1,
       "troppo piccola per un EAN-13 all'88 % (X 0,291 mm)"},
      {{"--sheet", "nessuno", "5901234123457"}, 2, "sconosciuto"},
      {{"--sheet", "3x8-70x37", "--start", "25", "5901234123457"}, 2, "il foglio ha 24"},
      {{"--sheet", "3x8-70x37", "-f", "zpl", "--dpi", "203", "5901234123457"}, 2, "rotolo"},
      {{"--label", "50x30", "-f", "zpl", "5901234123457"}, 2, "--dpi 203, 300 o 600"},
      {{"--label", "50x30", "-f", "zpl", "--dpi", "1500", "5901234123457"}, 2, "da 100 a 1200"},
      {{"--label", "50x30", "-f", "svg", "5901234123457"}, 2, "pdf, png, bmp o zpl"},
      // Pages beyond what their file can hold, refused before anything is drawn.
      {{"--label", "5000x5000", "--dpi", "1200", "-f", "bmp", "5901234123457"},
       2,
       "Immagine troppo grande: 236220 x 236220 pixel, 4999,99 x 4999,99 mm a 1200 dpi (massimo "
       "4 GiB in un file BMP): nessun file scritto"},
      // A symbol larger at the resolution than a picture the program draws stops the run.
      {{"--sheet", "3x8-70x37", "--dpi", "20000", "-f", "png", "5901234123457"},
       1,
       "codice 1: «5901234123457»: immagine troppo grande: 58647 x 40781 pixel, 74,48 x 51,79 mm a 20000 dpi "
       "(massimo 32767 pixel per lato, 41,61 mm): nessun file scritto"},
      {{"--label", "6000x100", "5901234123457"},
       2,
       "Pagina troppo grande: 17007,87 x 283,46 pt, 6000,00 x 100,00 mm (massimo 14400 pt per "
       "lato, 5080,00 mm): nessun file scritto"},
      {{"--label", "1400x50", "--dpi", "600", "-f", "zpl", "5901234123457"},
       2,
       "Immagine troppo grande: 33600 x 1200 pixel, 1400,00 x 50,00 mm a 609,6 dpi (massimo 32000 "
       "punti per lato in ZPL)"},
      {{"--label", "50x30", "--text-columns", "2,3,4", "5901234123457"}, 2, "al più due"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out.string()});
    const ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << c.args[0] << " " << c.args[1] << ": " << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out));
  }
  // A list whose every row is bad leaves no page at all.
  const ProcessResult none = RunCli({"--label", "50x30", "-o", out.string(), "ABC", "123"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("codice 1: «ABC»"), std::string::npos) << none.err;
  EXPECT_FALSE(fs::exists(out));

  const ProcessResult list = RunCli({"--list-sheets"});
  EXPECT_EQ(list.status, 0);
  for (const SheetTemplate& t : SheetTemplates())
    EXPECT_NE(
        list.out.find(t.Name + std::string(16 - std::min<std::size_t>(16, t.Name.size()), ' ') +
                      SheetTitle(t)),
        std::string::npos)
        << list.out;
}

// Every kind on one sheet, planned by its own rules: each label in its own cell, no ink across a
// cell's edge (light margins and the 2D symbols' lines kept inside), each read back from its
// cell as its kind with its content; the same list on roll labels.
TEST(Labels, AMixedListPutsEveryKindInItsOwnCell) {
  if (!kHaveShell || !kHaveZxing) GTEST_SKIP() << "needs poppler and zxing-cpp";
  const fs::path dir = FreshTestFolder("labels");
  struct Kind {
    const char* code;
    const char* option;
    const char* format;  // the EAN/UPC family's reading, or empty
    const char* identifier;
    std::string text;
  };
  const std::vector<Kind> kinds = {
      {"5901234123457", "ean-13", "EAN-13", "", "5901234123457"},
      {"01234565", "upc-e", "UPC-E", "", "01234565"},
      {"4006381333931+12", "ean-13", "EAN-13", "", "4006381333931 12"},
      {"05901234123457", "itf-14", "", "]I1", "05901234123457"},
      {"(01)05901234123457(10)L12(17)271231", "gs1-128", "", "]C1",
       std::string("010590123412345710L12\x1D") + "17271231"},
      {"(01)05901234123457(10)L12", "gs1-qr", "", "]Q1",
       "https://id.gs1.org/01/05901234123457/10/L12"},
      {"(01)05901234123457(17)271231", "gs1-datamatrix", "", "]d2", "010590123412345717271231"},
      // zxing-cpp 1.4 gives a DataBar's GTIN alone, 2 with its "01".
      {"5901234123457", "databar", "", "]e0", "05901234123457"},
  };
  const fs::path list = dir / "mix.csv";
  {
    std::ofstream out(list, std::ios::binary);
    out << "codice;tipo;nome\n";
    for (const Kind& k : kinds)
      out << k.code << ";" << k.option << ";Prodotto " << k.option << "\n";
  }
  const auto readsAsItsKind = [&](const gfx::Bitmap& crop, const Kind& k) {
    SCOPED_TRACE(k.option);
    if (*k.format) {
      const std::optional<FamilyRead> read =
          ReadFamilyWithZxing(crop, k.text.find(' ') != std::string::npos);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->format, k.format);
      EXPECT_EQ(read->text, k.text);
    } else {
      const std::optional<SymbolReading> read = ReadGs1WithZxing(crop);
      ASSERT_TRUE(read);
      EXPECT_EQ(read->Identifier, k.identifier);
      if (read->Text != "01" + k.text) {
        EXPECT_EQ(read->Text, k.text);
      }
    }
  };
  const SheetTemplate& sheet = *FindSheet("2x7-99.1x38.1");
  const fs::path pdf = dir / "mix.pdf";
  const ProcessResult r = RunCli({"--sheet", sheet.Name, "-b", list.string(), "--symbology-column",
                                  "2", "--text-columns", "3", "--scan", "-o", pdf.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("ITF-14 su etichette di 99,1 × 38,1 mm: X = "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("8 etichette su 1 pagina"), std::string::npos) << r.err;
  constexpr int kDpi = 600;
  const std::optional<gfx::Bitmap> page = RenderPdfPage(pdf, 1, kDpi);
  ASSERT_TRUE(page);
  const auto px = [](double mm) { return static_cast<int>(mm * kDpi / 25.4); };
  // Every dark pixel lies in the cell of a label drawn (within a pixel).
  std::vector<char> inCell(static_cast<std::size_t>(page->Width()) * page->Height(), 0);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Box b = sheet.Cell(static_cast<int>(i));
    for (int y = std::max(0, px(b.Top) - 1); y < std::min(page->Height(), px(b.Bottom) + 2); ++y)
      for (int x = std::max(0, px(b.Left) - 1); x < std::min(page->Width(), px(b.Right) + 2); ++x)
        inCell[static_cast<std::size_t>(y) * page->Width() + x] = 1;
  }
  long outside = 0;
  for (int y = 0; y < page->Height(); ++y) {
    const std::uint8_t* row = page->Row(y);
    for (int x = 0; x < page->Width(); ++x)
      if (row[3 * x] < 128 && !inCell[static_cast<std::size_t>(y) * page->Width() + x]) ++outside;
  }
  EXPECT_EQ(outside, 0);
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const Box cell = sheet.Cell(static_cast<int>(i));
    const gfx::Bitmap crop = CropMm(*page, cell, kDpi);
    readsAsItsKind(crop, kinds[i]);
    // Nothing closer than half a millimetre to the cell's edges, the top one too.
    int top = crop.Height(), bottom = -1, left = crop.Width(), right = -1;
    for (int y = 0; y < crop.Height(); ++y)
      for (int x = 0; x < crop.Width(); ++x)
        if (crop.Row(y)[3 * x] < 128) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
          left = std::min(left, x);
          right = std::max(right, x);
        }
    EXPECT_GE(top, px(0.5) - 2) << kinds[i].option;
    EXPECT_GE(left, px(0.5) - 2) << kinds[i].option;
    EXPECT_LE(bottom, crop.Height() - px(0.5) + 2) << kinds[i].option;
    EXPECT_LE(right, crop.Width() - px(0.5) + 2) << kinds[i].option;
  }
  // Roll labels: one of each kind a page. (zxing-cpp 1.4 finds no ITF-14 whose bearer frame
  // stands half a millimetre from the picture's edge, as on a label of 100 mm: 110.)
  const fs::path roll = dir / "roll.pdf";
  const ProcessResult rolled = RunCli(
      {"--label", "110x50", "-b", list.string(), "--symbology-column", "2", "-o", roll.string()});
  ASSERT_EQ(rolled.status, 0) << rolled.err;
  ASSERT_EQ(PdfPageCount(roll), static_cast<int>(kinds.size()));
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const std::optional<gfx::Bitmap> label = RenderPdfPage(roll, static_cast<int>(i) + 1, 300);
    ASSERT_TRUE(label);
    readsAsItsKind(*label, kinds[i]);
  }
}

}  // namespace
}  // namespace codicebarre
