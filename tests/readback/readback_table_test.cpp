// The read-back's verdict over a table of every EAN/UPC kind, with and without an add-on and a
// title line, and of the GS1 kinds, at screen and printer resolutions: it agrees with zxing-cpp
// (add-on required) on the same picture, and with zbarimg wherever zbarimg reads the kind at that
// resolution. zbarimg reads every file of the table in one run.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/gs1_symbols.h"
#include "engine/raster.h"
#include "engine/symbol.h"
#include "output/file.h"
#include "readback/readiness.h"
#include "tests/support/command.h"
#include "tests/support/decode.h"
#include "tests/support/scratch.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

constexpr double kResolutions[] = {72, 96, 300, 600};

struct Kind {
  const char* name;
  SymbologyChoice chosen;
  const char* code;
  const char* number;  // the main symbol's digits a reader gives
  bool addOns;
};

// A book number chosen as its kind has its title line ("ISBN 978-…") above the bars; the same
// digits under "Automatico" are an EAN-13 without one. Add-ons with a 0, whose ink reaches down
// to the add-on's bars.
const Kind kKinds[] = {
    {"EAN-13", std::nullopt, "5901234123457", "5901234123457", true},
    {"UPC-A", Symbology::UpcA, "036000291452", "036000291452", true},
    {"EAN-8", Symbology::Ean8, "96385074", "96385074", false},
    {"UPC-E", Symbology::UpcE, "01234565", "01234565", true},
    {"ISBN", Symbology::Isbn, "978-88-04-12345-3", "9788804123453", true},
    {"978 senza titolo", std::nullopt, "9788804123453", "9788804123453", true},
    {"ISSN", Symbology::Issn, "1234-5679", "9771234567003", true},
    {"977 senza titolo", std::nullopt, "9771234567003", "9771234567003", true},
    {"ISMN", Symbology::Ismn, "9790260000438", "9790260000438", true},
};
const char* const kAddOns[] = {"", "05", "05050"};

struct Gs1Case {
  Symbology kind;
  const char* code;
  const char* content;  // as the readers give it
};
const Gs1Case kGs1Cases[] = {
    {Symbology::Itf14, "15400141288763", "15400141288763"},
    {Symbology::Gs1_128, "(01)05901234123457(10)L05", "010590123412345710L05"},
    {Symbology::Gs1Qr, "(01)05901234123457(10)L05", "https://id.gs1.org/01/05901234123457/10/L05"},
    {Symbology::Gs1DataMatrix, "(01)05901234123457(10)L05", "010590123412345710L05"},
};

struct Row {
  std::string name;
  std::string number, addOn;  // what a reader must give
  std::string file;
  bool scan = false;   // the read-back's verdict
  bool zxing = false;  // zxing-cpp read it as intended
  double dotsPerModule = 0;
  std::string status;
  bool gs1 = false;
  bool zbarKnowsKind = true;  // zbar has no DataMatrix
};

// zbarimg over many files at once: what it read in each, by file name.
std::map<std::string, std::vector<testing::FamilyRead>> ReadAllWithZbar(
    const std::filesystem::path& dir, const std::vector<Row>& rows) {
  std::map<std::string, std::vector<testing::FamilyRead>> reads;
  std::string command = "cd " + testing::ShellQuoted(dir) +
                        " && zbarimg --xml --quiet -Sean2.enable -Sean5.enable -Supca.enable "
                        "-Supce.enable";
  for (const Row& row : rows) command += " " + row.file;
  const std::optional<testing::CommandRun> run = testing::RunCommand(command + " 2>/dev/null");
  if (!run) return reads;
  const std::string& xml = run->output;
  std::string source;
  for (std::size_t at = 0; at < xml.size();) {
    std::size_t end = xml.find('\n', at);
    if (end == std::string::npos) end = xml.size();
    const std::string line = xml.substr(at, end - at);
    at = end + 1;
    if (const std::size_t href = line.find("<source href='"); href != std::string::npos) {
      source = line.substr(href + 14, line.find('\'', href + 14) - href - 14);
    } else if (const std::size_t type = line.find("<symbol type='"); type != std::string::npos) {
      const std::string kind = line.substr(type + 14, line.find('\'', type + 14) - type - 14);
      const std::size_t data = line.find("<![CDATA[");
      const std::size_t stop = line.find("]]>", data);
      if (data != std::string::npos && stop != std::string::npos)
        reads[source].push_back({kind, line.substr(data + 9, stop - data - 9)});
    }
  }
  return reads;
}

bool ZbarReads(const Row& row, const std::vector<testing::FamilyRead>& reads) {
  bool main = false, addOn = row.addOn.empty();
  for (const testing::FamilyRead& r : reads) {
    if (r.format == "EAN-2" || r.format == "EAN-5") {
      addOn = addOn || r.text == row.addOn;
    } else if (row.gs1) {
      // A GS1-128's leading FNC1 is not data.
      std::string text = r.text;
      if (!text.empty() && text[0] == '\x1D') text.erase(0, 1);
      main = main || text == row.number;
    } else {
      main = main || testing::SameNumber(r.text, row.number);
    }
  }
  return main && addOn;
}

TEST(ReadbackTable, AgreesWithZxingAndZbarForEveryKindAddOnTitleAndResolution) {
  if (!readback::ReaderAvailable() || !testing::kHaveZxing || !testing::kHaveZbar)
    GTEST_SKIP() << "needs the reader, zxing-cpp and zbarimg";
  const auto dir = testing::FreshTestFolder("readback-table");
  std::vector<Row> rows;
  auto keep = [&](Row row, const gfx::Bitmap& picture) {
    row.file = std::to_string(rows.size()) + ".png";
    ASSERT_FALSE(Save(picture, {FileKind::Png, 8}, dir / row.file));
    rows.push_back(std::move(row));
  };
  for (const Kind& kind : kKinds)
    for (const char* addOn : kAddOns) {
      if (*addOn && !kind.addOns) continue;
      const std::string code = std::string(kind.code) + (*addOn ? "+" : "") + addOn;
      for (int layout = 0; layout < 2; ++layout)
        for (const double dpi : kResolutions) {
          // The screen layout draws its own pixels whatever the resolution: once is enough.
          if (layout == 1 && dpi != 96) continue;
          SCOPED_TRACE(code);
          SymbolSettings s;
          s.Chosen = kind.chosen;
          s.Layout = layout == 0 ? SymbolLayout::Gs1 : SymbolLayout::Screen;
          s.Dpi = dpi;
          if (layout == 0) s.ModuleWidth = ModuleDotsFor(kNominalModuleMm, dpi).value_or(1);
          const Result<Drawing> d = DrawSymbol(s, FromUtf8(code));
          ASSERT_TRUE(d);
          const gfx::Bitmap picture = RasterizeDrawing(*d);
          const readback::Readiness r =
              readback::CheckPictureWithStress(*d, picture, code, 8, kind.chosen);
          Row row;
          row.name = std::string(kind.name) + " " + code + (layout == 0 ? " gs1 " : " schermo ") +
                     std::to_string(static_cast<int>(dpi)) + " dpi";
          row.number = kind.number;
          row.addOn = addOn;
          row.scan = r.Readable;
          row.status = readback::StatusLine(r);
          row.dotsPerModule = r.Geometry.DotsPerModule;
          const std::optional<testing::FamilyRead> z =
              testing::ReadFamilyWithZxing(picture, *addOn);
          if (z) {
            const std::size_t blank = z->text.find(' ');
            const std::string main = z->text.substr(0, blank);
            const std::string extra = blank == std::string::npos ? "" : z->text.substr(blank + 1);
            row.zxing = testing::SameNumber(main, kind.number) && extra == addOn;
          }
          keep(std::move(row), picture);
        }
    }
  for (const Gs1Case& c : kGs1Cases)
    for (const double dpi : kResolutions) {
      SCOPED_TRACE(c.code);
      const ModuleRange range = ModuleRangeOf(c.kind);
      SymbolSettings s;
      s.Chosen = c.kind;
      s.Layout = SymbolLayout::Gs1;
      s.Dpi = dpi;
      s.ModuleWidth = ModuleDotsFor(range.NominalMm, dpi, range.LeastMm, range.MostMm).value_or(1);
      Result<Drawing> drawn = DrawSymbol(s, FromUtf8(c.code), DrawingTarget::Raster);
      ASSERT_TRUE(drawn) << drawn.error().message();
      const Drawing d = *drawn;
      const gfx::Bitmap picture = RasterizeDrawing(d);
      const readback::Readiness r = readback::CheckPicture(d, picture, c.code, 8, c.kind);
      Row row;
      row.name =
          std::string(SymbologyName(c.kind)) + " " + std::to_string(static_cast<int>(dpi)) + " dpi";
      row.number = c.content;
      row.gs1 = true;
      row.zbarKnowsKind = c.kind != Symbology::Gs1DataMatrix;
      row.scan = r.Readable;
      row.status = readback::StatusLine(r);
      row.dotsPerModule = s.ModuleWidth;
      const std::optional<testing::SymbolReading> z = testing::ReadGs1WithZxing(picture);
      row.zxing = z && z->Text == c.content;
      keep(std::move(row), picture);
    }

  const auto zbar = ReadAllWithZbar(dir, rows);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const bool zbarReads = ZbarReads(
        row, zbar.count(row.file) ? zbar.at(row.file) : std::vector<testing::FamilyRead>{});
    std::printf("%-42s --scan %-2s zxing-cpp %-2s zbarimg %-2s | %s\n", row.name.c_str(),
                row.scan ? "sì" : "no", row.zxing ? "sì" : "no", zbarReads ? "sì" : "no",
                row.status.c_str());
    EXPECT_EQ(row.scan, row.zxing) << row.status;
    // The status line says what the reader read, not what was typed.
    if (row.scan && !row.gs1) {
      EXPECT_EQ(row.status.find("Leggibile: " + row.number + (row.addOn.empty() ? "" : "+") +
                                row.addOn + " "),
                0u)
          << row.status;
    }
    // zbarimg misses add-ons at one dot a module; where it reads, it agrees.
    if (zbarReads) {
      EXPECT_TRUE(row.scan) << row.status;
    }
    if (row.zbarKnowsKind && row.dotsPerModule >= 2) {
      EXPECT_EQ(row.scan, zbarReads) << row.status;
    }
  }
}

}  // namespace
}  // namespace codicebarre
