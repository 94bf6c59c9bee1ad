// ITF-14, GS1-128, GS1 QR Code and GS1 DataMatrix through the real tool: -s for each, every file
// format read back by zxing-cpp as its symbology and content, a list with the element strings in
// a column, the X of each symbol's GS1 range, and refusals that write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/run_process.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"
#include "tests/support/vector_readback.h"

namespace codicebarre {
namespace {

// The files read back here go through ImageMagick, rsvg or Ghostscript first, which a build run
// under Wine does not have (scripts/windows.sh compares those files with the Linux build's).
constexpr bool kReadFilesBack = testing::kHaveZxing && testing::kHaveMagick;

namespace fs = std::filesystem;
using testing::Contains;
using testing::RunCli;

constexpr char GS = '\x1D';

struct Kind {
  const char* option;
  const char* typed;
  const char* identifier;
  std::string content;
};

const Kind kKinds[] = {
    {"itf-14", "5901234123457", "]I1", "05901234123457"},  // a GTIN-13, indicator 0
    {"GS1-128", "(01)05901234123457(10)L1(17)271231", "]C1",
     std::string("010590123412345710L1") + GS + "17271231"},
    {"gs1qr", "(01)05901234123457(17)271231(10)L1", "]Q1",
     "https://id.gs1.org/01/05901234123457/10/L1?17=271231"},
    {"Gs1-DataMatrix", "[01]05901234123457[21]S/7", "]d2", "010590123412345721S/7"},
};

std::optional<testing::SymbolReading> ReadFile(const fs::path& file) {
  const std::string ext = file.extension().string();
  std::optional<gfx::Bitmap> picture = ext == ".svg" || ext == ".pdf" || ext == ".eps"
                                           ? testing::RenderBack(file, 300, file.string() + ".png")
                                           : testing::ReadImageWithMagick(file);
  if (!picture) return std::nullopt;
  return testing::ReadGs1WithZxing(*picture);
}

TEST(Gs1Tool, EveryKindInEveryFormatReadsBack) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  for (const Kind& k : kKinds) {
    for (const char* format : {"bmp", "png", "svg", "pdf", "eps"}) {
      for (const char* layout : {"gs1", "screen"}) {
        SCOPED_TRACE(std::string(k.option) + " " + format + " " + layout);
        const fs::path file = dir / (std::string("code.") + format);
        std::vector<std::string> args{"-s",          k.option, "--layout",    layout,
                                      "--overwrite", "-o",     file.string(), k.typed};
        if (std::string(layout) == "gs1" && std::string(format) == "bmp")
          args.insert(args.begin(), {"--dpi", "300", "--depth", "1"});
        const testing::ProcessResult r = RunCli(args);
        ASSERT_EQ(r.status, 0) << r.err;
        if (!kReadFilesBack) continue;
        const std::optional<testing::SymbolReading> read = ReadFile(file);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->Identifier, k.identifier);
        EXPECT_EQ(read->Text, k.content);
      }
    }
  }
}

TEST(Gs1Tool, XIsInsideEachSymbolsGs1RangeAndVectorModulesAreExactSquares) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const std::pair<const char*, const char*> nominal[] = {
      {"itf-14", "X = 1,016 mm (100 %) a 300 dpi, 12 punti"},
      {"gs1-128", "X = 0,508 mm (103 %) a 300 dpi, 6 punti"},
      {"gs1-qr", "X = 0,508 mm (103 %) a 300 dpi, 6 punti"},
  };
  for (const auto& [option, said] : nominal) {
    const testing::ProcessResult r =
        RunCli({"-s", option, "--layout", "gs1", "--dpi", "300", "--dry-run", "5901234123457"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, said)) << r.out << r.err;
  }
  // Outside the range: drawn, with a warning naming the symbol's own range.
  const testing::ProcessResult small = RunCli({"-s", "itf-14", "--layout", "gs1", "--dpi", "300",
                                               "--x", "0.33", "--dry-run", "15400141288763"});
  EXPECT_EQ(small.status, 0);
  EXPECT_TRUE(Contains(small.err, "fuori dall'intervallo GS1 dell'ITF-14 (X da 0,495 a 1,016 mm)"))
      << small.err;

  // A vector file without --dpi: each module exactly X by X.
  for (const char* option : {"gs1-qr", "gs1-datamatrix"}) {
    const fs::path svg = dir / (std::string(option) + ".svg");
    const testing::ProcessResult r = RunCli({"-s", option, "--layout", "gs1", "--x", "0.625", "-o",
                                             svg.string(), "(01)05901234123457(10)L1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.out + r.err, "X = 0,625 mm")) << r.out << r.err;
    const std::optional<testing::SvgGeometry> g = testing::SvgGeometryMm(testing::Slurp(svg));
    ASSERT_TRUE(g.has_value()) << option;
    // A run of dark modules in a row is one rectangle (no seams): a whole number of X wide.
    const double modules = g->firstBarMm / 0.625;
    EXPECT_NEAR(modules, std::round(modules), 1e-6) << option;
    EXPECT_NEAR(g->shortestBarMm, 0.625, 1e-6) << option;
    // The element string's lines under the symbol: no longer a square (their own test is the
    // engine's).
    EXPECT_GT(std::abs(g->heightMm - g->widthMm), 2 * 0.625) << option;
  }
}

TEST(Gs1Tool, AListWithTheElementStringsInAColumn) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const fs::path list = dir / "cartoni.csv";
  // A spreadsheet's export: the element string quoted where it holds the separator.
  std::ofstream(list) << "Descrizione;Stringa GS1\r\n"
                         "pasta;(01)05901234123457(10)L1;x\r\n"
                         "riso;\"(01)05901234123457(10)A;B(17)270200\"\r\n"
                         "errato;(01)05901234123458\r\n";
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const testing::ProcessResult r =
      RunCli({"-s", "gs1-128", "--layout", "gs1", "--dpi", "300", "--columns", "Stringa GS1,1",
              "--batch", list.string(), "--out-dir", out.string(), "--format", "png"});
  EXPECT_EQ(r.status, 1) << r.err;  // one line refused
  EXPECT_TRUE(Contains(r.err, "AI (01): cifra di controllo errata")) << r.err;
  ASSERT_TRUE(fs::exists(out / "pasta.png"));
  ASSERT_TRUE(fs::exists(out / "riso.png"));
  EXPECT_FALSE(fs::exists(out / "errato.png"));
  if (!kReadFilesBack) return;
  const std::optional<testing::SymbolReading> riso = ReadFile(out / "riso.png");
  ASSERT_TRUE(riso.has_value());
  EXPECT_EQ(riso->Text, std::string("010590123412345710A;B") + GS + "17270200");

  // A row's own kind from --symbology-column: an ITF-14 among EAN-13s, drawn as itself; and
  // --pattern, EAN/UPC's, refuses that row alone.
  const fs::path mixed = dir / "misti.csv";
  std::ofstream(mixed) << "5901234123457;ean-13;ean\n15400141288763;itf-14;itf\n";
  const fs::path out2 = dir / "out2";
  fs::create_directories(out2);
  const testing::ProcessResult rows = RunCli({"--symbology-column", "2", "--batch", mixed.string(),
                                              "--out-dir", out2.string(), "--format", "png"});
  EXPECT_EQ(rows.status, 0) << rows.err;
  const std::optional<testing::SymbolReading> itf = ReadFile(out2 / "15400141288763.png");
  ASSERT_TRUE(itf.has_value());
  EXPECT_EQ(itf->Identifier, "]I1");
  const testing::ProcessResult pattern =
      RunCli({"--symbology-column", "2", "--pattern", "--batch", mixed.string()});
  EXPECT_EQ(pattern.status, 1);
  EXPECT_TRUE(Contains(pattern.err, "--pattern vale per i codici EAN/UPC, non per ITF-14"))
      << pattern.err;
  EXPECT_EQ(std::count(pattern.out.begin(), pattern.out.end(), '\n'), 1);  // the EAN-13's

  // An add-on cell on a GS1 row refuses that row: after "+" it would have become the lot's end.
  const fs::path addOns = dir / "aggiuntive.csv";
  std::ofstream(addOns) << "(01)05901234123457(10)L1;gs1-128;05\n15400141288763;itf-14;05\n"
                           "9771234567003;issn;05\n";
  const fs::path out3 = dir / "out3";
  fs::create_directories(out3);
  const testing::ProcessResult added =
      RunCli({"--header", "no", "--symbology-column", "2", "--addon-column", "3", "--batch",
              addOns.string(), "--out-dir", out3.string(), "--format", "png"});
  EXPECT_EQ(added.status, 1);
  EXPECT_TRUE(Contains(added.err, "GS1-128 non porta componenti aggiuntive")) << added.err;
  EXPECT_TRUE(Contains(added.err, "ITF-14 non porta componenti aggiuntive")) << added.err;
  std::vector<std::string> written;
  for (const fs::directory_entry& e : fs::directory_iterator(out3))
    written.push_back(e.path().filename().string());
  EXPECT_EQ(written, std::vector<std::string>{"9771234567003+05.png"});
}

// --scan reads each file back as it will be written, raster and vector, through the tool's reader
// module, and says nothing against a good symbol.
TEST(Gs1Tool, ScanReadsEveryKindBackBeforeWriting) {
  if (!testing::kHaveZxing) GTEST_SKIP() << "no reader in this build";
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  for (const Kind& k : kKinds) {
    for (const char* name : {"a.bmp", "a.pdf"}) {
      const fs::path file = dir / name;
      fs::remove(file);
      SCOPED_TRACE(std::string(k.option) + " " + name);
      const testing::ProcessResult r = RunCli({"-s", k.option, "--layout", "gs1", "--dpi", "300",
                                               "--scan", "-o", file.string(), k.typed});
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_FALSE(Contains(r.err, "non leggibile")) << r.err;
      EXPECT_TRUE(fs::exists(file));
    }
  }
  // --report: a row per code with the symbol's X and what was read, the separators written out.
  const fs::path report = dir / "r.csv";
  const testing::ProcessResult r =
      RunCli({"-s", "gs1-128", "--layout", "gs1", "--dpi", "300", "--report", report.string(), "-o",
              (dir / "r.png").string(), "(01)05901234123457(10)L1(17)271231"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> rows = testing::Lines(testing::Slurp(report));
  ASSERT_GE(rows.size(), 2u);
  EXPECT_TRUE(Contains(rows[1],
                       ";GS1-128;0,508;103;6;;;;;;;;010590123412345710L1<GS>17271231;"
                       "non eseguite;leggibile"))
      << rows[1];
}

// Labels with the EAN and its Digital Link QR Code side by side: both read from the page, the
// EAN's read-back (--scan) unaffected by its neighbour; a label too low for the QR is refused.
TEST(Gs1Tool, LabelsCarryTheEanAndItsDigitalLinkQrSideBySide) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const fs::path page = dir / "etichetta.png";
  std::vector<std::string> args{"--label",
                                "70x30",
                                "--dpi",
                                "300",
                                "--with-qr",
                                "--resolver",
                                "https://qr.example.it",
                                "-f",
                                "png",
                                "-o",
                                page.string(),
                                "5901234123457"};
  // A build without a reader (Windows) has no --scan.
  if (testing::kHaveZxing) args.insert(args.begin(), "--scan");
  const testing::ProcessResult r = RunCli(args);
  ASSERT_EQ(r.status, 0) << r.err;
  const fs::path written = dir / "etichetta-1.png";
  ASSERT_TRUE(fs::exists(written)) << r.err;
  if (kReadFilesBack) {
    const std::optional<gfx::Bitmap> picture = testing::ReadImageWithMagick(written);
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(testing::DecodeWithZxing(*picture), "5901234123457");
    const std::optional<testing::SymbolReading> qr = testing::ReadGs1WithZxing(*picture);
    ASSERT_TRUE(qr.has_value());
    EXPECT_EQ(qr->Identifier, "]Q1");
    EXPECT_EQ(qr->Text, "https://qr.example.it/01/05901234123457");
  }
  // A UPC-E's GTIN is its expanded UPC-A number; an EAN-8's is padded to 14 digits.
  const fs::path pdf = dir / "foglio.pdf";
  const testing::ProcessResult sheet =
      RunCli({"--sheet", "3x8-70x37", "--with-qr", "-s", "upc-e", "-o", pdf.string(), "01234565"});
  ASSERT_EQ(sheet.status, 0) << sheet.err;
  if (kReadFilesBack) {
    const std::optional<gfx::Bitmap> rendered =
        testing::RenderBack(pdf, 300, (dir / "foglio.png").string());
    ASSERT_TRUE(rendered.has_value());
    const std::optional<testing::SymbolReading> qr = testing::ReadGs1WithZxing(*rendered);
    ASSERT_TRUE(qr.has_value());
    EXPECT_EQ(qr->Text, "https://id.gs1.org/01/00012345000065");
  }
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"--label", "40x15", "--with-qr", "5901234123457"},
       "troppo bassa per il QR Code GS1 Digital Link accanto al codice"},
      {{"--with-qr", "5901234123457"}, "--with-qr vale per le etichette"},
      {{"--label", "70x30", "--with-qr", "-s", "gs1-128", "(01)05901234123457"},
       "--with-qr mette il QR Code accanto a un codice EAN/UPC"},
  };
  for (const auto& [args, said] : refused) {
    std::vector<std::string> all = args;
    all.insert(all.end() - 1, {"-o", (dir / "no.pdf").string()});
    const testing::ProcessResult no = RunCli(all);
    EXPECT_NE(no.status, 0);
    EXPECT_TRUE(Contains(no.err, said)) << no.err;
    EXPECT_FALSE(fs::exists(dir / "no.pdf"));
  }
}

TEST(Gs1Tool, RefusalsWriteNothing) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const fs::path file = dir / "x.png";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* said;
  } cases[] = {
      {{"-s", "itf-14", "154001412887"}, 1, "ITF-14: servono 13 o 14 cifre, ce ne sono 12"},
      {{"-s", "itf-14", "15400141288764"}, 1, "dovrebbe essere 3, non 4"},
      {{"-s", "gs1-128", "(05)1"}, 1, "AI (05) non gestito"},
      {{"-s", "gs1-128", "(01)05901234123457(17)270230"}, 1, "AI (17): data non valida"},
      {{"-s", "gs1-128", "--layout", "gs1", "--x", "1.016",
        "(01)05901234123457(10)ABCDEFGHIJKLMNOPQRST"},
       1,
       "oltre i 165 mm ammessi"},
      {{"-s", "gs1-qr", "(410)5901234123457"}, 1, "serve il GTIN (01) o l'SSCC (00)"},
      {{"-s", "gs1-qr", "--resolver", "ftp://x", "5901234123457"}, 2, "--resolver: Indirizzo"},
      {{"-s", "gs1-qr", "--resolver", "https://user:pw@x.it", "5901234123457"},
       2,
       "niente nome utente o password"},
      {{"-s", "gs1-qr", "--resolver", "https://x.it:99999", "5901234123457"},
       2,
       "la porta dopo «:» va da 1 a 65535, non «99999»"},
      {{"-s", "gs1-qr", "(01)05901234123457(10).."}, 1, "un valore «..» si perde"},
      {{"-s", "gs1-datamatrix", "(01)05901234123457(10)"}, 1, "AI (10): manca il dato"},
      {{"--resolver", "https://x.it", "5901234123457"},
       2,
       "--resolver vale con -s gs1-qr, -s gs1-datamatrix --content dl, -s datamatrix-dl o "
       "--with-qr"},
      {{"-s", "ean-13", "--bearer", "bars", "5901234123457"}, 2, "--bearer vale con -s itf-14"},
      {{"-s", "itf-14", "--wide-ratio", "3,5", "15400141288763"}, 2, "--wide-ratio vuole"},
      {{"-s", "itf-14", "--bearer", "round", "15400141288763"}, 2, "--bearer vuole frame, bars"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.insert(args.end() - 1, {"-o", file.string()});
    SCOPED_TRACE(args.front() + " " + args.back());
    const testing::ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    EXPECT_FALSE(fs::exists(file));
  }
  // The bearer and the ratio change the drawing and it still reads.
  const testing::ProcessResult bars = RunCli({"-s", "itf-14", "--bearer", "bars", "--wide-ratio",
                                              "3", "-o", file.string(), "15400141288763"});
  ASSERT_EQ(bars.status, 0) << bars.err;
  if (!kReadFilesBack) return;
  const std::optional<testing::SymbolReading> read = ReadFile(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Text, "15400141288763");
}

// ITF-14 carries the GTIN typed: a GTIN-13 with indicator 0 in front (its check digit verified as
// an EAN-13's), a GTIN-14 as it is, in every --check mode; --indicator builds the GTIN-14 of
// another packaging level with a new check digit, and says so.
TEST(Gs1Tool, Itf14KeepsTheGtinInEveryCheckMode) {
  const fs::path file = testing::FreshTestFolder("gs1-tool") / "itf.png";
  const struct {
    std::vector<std::string> options;
    const char* typed;
    int status;
    const char* content;  // read back; nullptr: nothing written
    const char* said;     // on standard error; "" for nothing
  } cases[] = {
      {{"--check", "warn"}, "5901234123457", 0, "05901234123457", ""},
      {{"--check", "none"}, "5901234123457", 0, "05901234123457", ""},
      {{"--check", "verify"}, "5901234123457", 0, "05901234123457", ""},
      {{"--check", "add"}, "5901234123457", 0, "05901234123457", ""},  // never extended
      {{"--check", "warn"}, "(01)05901234123457", 0, "05901234123457", ""},
      {{"--check", "add"}, "15400141288763", 0, "15400141288763", ""},
      {{"--check", "warn"},
       "5901234123458",
       0,
       "05901234123458",
       "GTIN-13 con cifra di controllo errata: dovrebbe essere 7, non 8: disegnato come è scritto"},
      {{"--check", "none"}, "5901234123458", 0, "05901234123458", ""},
      {{"--check", "verify"}, "5901234123458", 1, nullptr, "verifica: GTIN-13 con cifra"},
      {{"--check", "add"}, "5901234123458", 1, nullptr, "verifica: GTIN-13 con cifra"},
      {{"--check", "add"}, "590123412345", 0, "05901234123457", ""},
      {{"--check", "verify"}, "590123412345", 1, nullptr, "servono 13 o 14 cifre, ce ne sono 12"},
      {{"--indicator", "3"},
       "5901234123457",
       0,
       "35901234123458",
       "indicatore 3: GTIN-14 35901234123458 dal GTIN-13 5901234123457, con una nuova cifra di "
       "controllo"},
      {{"--indicator", "3", "--check", "none"},
       "590123412345",
       0,
       "35901234123458",
       "dalle 12 cifre 590123412345"},
      {{"--indicator", "3", "--check", "add"}, "590123412345", 0, "35901234123458", "indicatore 3"},
      {{"--indicator", "3"},
       "5901234123458",
       0,
       "35901234123458",
       "GTIN-13 con cifra di controllo"},
      {{"--indicator", "3", "--check", "verify"}, "5901234123458", 1, nullptr, "verifica: GTIN-13"},
      {{"--indicator", "1"}, "05901234123457", 1, nullptr, "un GTIN-14 ha già il suo indicatore"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"-s", "itf-14", "-o", file.string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(c.typed);
    SCOPED_TRACE(c.options.back() + " " + c.typed);
    fs::remove(file);
    const testing::ProcessResult r = RunCli(args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(Contains(r.err, c.said)) << r.err;
    if (!*c.said) {
      EXPECT_EQ(r.err, "") << r.err;
    }
    ASSERT_EQ(fs::exists(file), c.content != nullptr);
    if (!c.content || !kReadFilesBack) continue;
    const std::optional<testing::SymbolReading> read = ReadFile(file);
    ASSERT_TRUE(read.has_value());
    // ]I1 for a valid GTIN-14; a wrong check digit reads as plain ITF, ]I0.
    EXPECT_EQ(read->Identifier.substr(0, 2), "]I");
    EXPECT_EQ(read->Text, c.content);
  }
  // The other GS1 symbols take the indicator for a GTIN typed as digits; EAN/UPC has none.
  const testing::ProcessResult gs1 =
      RunCli({"-s", "gs1-128", "--indicator", "1", "-o", file.string(), "5901234123457"});
  ASSERT_EQ(gs1.status, 0) << gs1.err;
  if (kReadFilesBack) {
    EXPECT_EQ(ReadFile(file).value_or(testing::SymbolReading{}).Text, "0115901234123454");
  }
  EXPECT_EQ(RunCli({"--indicator", "1", "--dry-run", "5901234123457"}).status, 2);
  EXPECT_EQ(RunCli({"-s", "itf-14", "--indicator", "12", "--dry-run", "5901234123457"}).status, 2);
}

// The resolver's scheme in any case, written as GS1 writes it; a port is kept.
TEST(Gs1Tool, ResolverSchemeInCapitalsAndAPort) {
  const fs::path file = testing::FreshTestFolder("gs1-tool") / "qr.png";
  const testing::ProcessResult r =
      RunCli({"-s", "gs1-qr", "--resolver", "HTTPS://qr.example.it:8443/", "-o", file.string(),
              "5901234123457"});
  ASSERT_EQ(r.status, 0) << r.err;
  if (!kReadFilesBack) return;
  const std::optional<testing::SymbolReading> read = ReadFile(file);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Text, "https://qr.example.it:8443/01/05901234123457");
}

// A DataMatrix of the Digital Link (--content dl) from an element string, with another
// resolver; --new-gtins prints numbers and draws nothing.
TEST(Gs1Tool, DigitalLinkDataMatrixAndNewGtins) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const fs::path file = dir / "dm.png";
  testing::ProcessResult r =
      RunCli({"-s", "gs1-datamatrix", "--content", "dl", "--resolver", "https://dl.example.it",
              "-o", file.string(), "(01)05901234123457(10)L1"});
  ASSERT_EQ(r.status, 0) << r.err;
  if (kReadFilesBack) {
    const std::optional<testing::SymbolReading> read = ReadFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Text, "https://dl.example.it/01/05901234123457/10/L1");
  }
  r = RunCli({"-s", "gs1-qr", "--content", "ai", "5901234123457"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "FNC1 in prima posizione")) << r.err;
  r = RunCli({"-s", "gs1-128", "--content", "dl", "5901234123457"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "--content vale con -s gs1-qr o gs1-datamatrix")) << r.err;
  const fs::path used = dir / "used.txt";
  std::ofstream(used) << "8012345670000\n001;vecchio\n\n";
  r = RunCli({"--new-gtins", "801234567", "--count", "2", "--used", used.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "8012345670024\n8012345670031\n");
  r = RunCli({"--new-gtins", "80123456789", "--count", "11"});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(Contains(r.err, "ne restano 10 liberi su 10, non 11")) << r.err;
  r = RunCli({"--new-gtins", "801234567", "5901234123457"});
  EXPECT_EQ(r.status, 2);
}

// "DataMatrix (Digital Link)" is a kind of its own too: the address without FNC1 (]d1), the
// resolver its option takes; it chooses no --content, being the Digital Link.
TEST(Gs1Tool, DigitalLinkDataMatrixKind) {
  const fs::path dir = testing::FreshTestFolder("gs1-tool");
  const fs::path file = dir / "dl.png";
  testing::ProcessResult r = RunCli({"-s", "datamatrix-dl", "--resolver", "https://dl.example.it",
                                     "-o", file.string(), "(01)05901234123457(10)L1"});
  ASSERT_EQ(r.status, 0) << r.err;
  if (kReadFilesBack) {
    const std::optional<testing::SymbolReading> read = ReadFile(file);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->Identifier, "]d1");
    EXPECT_EQ(read->Text, "https://dl.example.it/01/05901234123457/10/L1");
  }
  r = RunCli({"-s", "datamatrix-dl", "--content", "ai", "5901234123457"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(Contains(r.err, "--content vale con")) << r.err;
}

// "Peso variabile" through the tool: --item with --price or --weight (or the same typed as a
// code, or in a list's code column), the layout chosen, each file read back by zxing-cpp as the
// EAN-13 of its digits and the report saying the item and price; refusals write nothing.
TEST(VariableMeasureTool, ItemAndPriceOrWeightMakeTheCode) {
  const fs::path dir = testing::FreshTestFolder("vm-tool");
  struct Case {
    std::vector<std::string> args;
    const char* digits;
    const char* said;
  } cases[] = {
      {{"--item", "123456", "--price", "12,34"}, "2123456012347", "articolo 123456, € 12,34"},
      {{"-s", "variable-measure", "--item", "123456", "--weight", "0.750"},
       "2123456007503",
       "articolo 123456, 0,750 kg"},
      {{"-s", "variable-measure", "--vm-layout", "GS1-5", "--item", "01234", "--price", "146.85"},
       "2012346146852",
       "articolo 01234, € 146,85"},
      {{"-s", "variable-measure", "--vm-layout", "gs1-4", "2512345928751"},
       "2512345928751",
       "articolo 512345, € 28,75"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const fs::path file = dir / ("vm" + std::to_string(++n) + ".png");
    const fs::path report = dir / ("vm" + std::to_string(n) + ".csv");
    std::vector<std::string> args = c.args;
    for (const std::string& a : {std::string("-o"), file.string()}) args.push_back(a);
    if (testing::kHaveZxing) args.insert(args.end(), {"--scan", "--report", report.string()});
    SCOPED_TRACE(args.back());
    const testing::ProcessResult r = RunCli(args);
    ASSERT_EQ(r.status, 0) << r.err;
    if (kReadFilesBack) {
      const std::optional<gfx::Bitmap> picture = testing::ReadImageWithMagick(file);
      ASSERT_TRUE(picture);
      EXPECT_EQ(testing::DecodeWithZxing(*picture), c.digits);
    }
    if (testing::kHaveZxing) {
      const std::string csv = testing::Slurp(report);
      EXPECT_TRUE(Contains(csv, ";Peso variabile;")) << csv;
      EXPECT_TRUE(Contains(csv, std::string(c.digits) + " (" + c.said + ")")) << csv;
    }
  }
  // A list whose code column holds the item and the price.
  const fs::path list = dir / "banco.csv";
  std::ofstream(list) << "codice;nome\n123456 12,34;prosciutto\n000042 0,5 kg;olive\n";
  const fs::path out = dir / "banco";
  fs::create_directories(out);
  testing::ProcessResult r =
      RunCli({"-s", "variable-measure", "--batch", list.string(), "--out-dir", out.string()});
  ASSERT_EQ(r.status, 0) << r.err;
  if (kReadFilesBack) {
    for (const auto& [name, digits] :
         {std::pair{"prosciutto", "2123456012347"}, std::pair{"olive", "2000042005009"}}) {
      const std::optional<gfx::Bitmap> picture =
          testing::ReadImageWithMagick(out / (std::string(name) + ".bmp"));
      ASSERT_TRUE(picture) << name;
      EXPECT_EQ(testing::DecodeWithZxing(*picture), digits) << name;
    }
  }
  const std::pair<std::vector<std::string>, const char*> refused[] = {
      {{"--item", "123456"}, "--price PREZZO (in euro) o --weight KG"},
      {{"--item", "123456", "--price", "1", "--weight", "1"}, "uno dei due"},
      {{"--price", "12,34", "5901234123457"}, "--price vale con --item"},
      {{"-s", "ean-13", "--item", "1", "--price", "1"}, "--item vale con -s variable-measure"},
      {{"--vm-layout", "italia", "5901234123457"}, "--vm-layout vale con -s variable-measure"},
      {{"-s", "variable-measure", "--vm-layout", "francia", "1 1"}, "italia, gs1-4, gs1-5"},
      {{"--item", "1234567", "--price", "1"}, "al più 6 cifre"},
      {{"--item", "123456", "--price", "1000"}, "il valore sta in 5 cifre"},
      {{"-s", "variable-measure", "5901234123457"}, "comincia con 2"},
  };
  for (const auto& [args, why] : refused) {
    std::vector<std::string> a = args;
    const fs::path file = dir / "rifiutato.png";
    a.insert(a.end(), {"-o", file.string()});
    r = RunCli(a);
    EXPECT_NE(r.status, 0) << why;
    EXPECT_TRUE(Contains(r.err, why)) << r.err;
    EXPECT_FALSE(fs::exists(file)) << why;
  }
}

}  // namespace
}  // namespace codicebarre
