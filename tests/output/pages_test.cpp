// Pages of labels as files: the multi-page PDF read back by poppler (pages, size, text, pixels) and
// ZPL labels read back from their graphic fields; every symbol decoded in its own cell.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine/page.h"
#include "engine/page_raster.h"
#include "output/bands.h"
#include "output/file.h"
#include "output/pages.h"
#include "output/pdf.h"
#include "output/zpl.h"
#include "platform/atomic_file.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"
#include "tests/support/text_files.h"
#include "tests/support/vector_readback.h"
#include "util/unicode.h"

namespace codicebarre {
namespace {

using namespace codicebarre::testing;

struct Product {
  const char16_t* code;
  const char16_t* name;
  const char16_t* price;
};
const Product kProducts[] = {
    {u"5901234123457", u"Caffè macinato", u"€ 3,49"},
    {u"4006381333931", u"Perché no: tè verde", u"€ 2,10"},
    {u"96385074", u"Łódź żurek", u"€ 0,99"},
    {u"8001234567897", u"Olio extravergine di oliva italiano, bottiglia da un litro con tappo",
     u"€ 12,90"},
};

// Writes the labels' pages into one PDF file; the pages' count.
int WritePdf(const std::filesystem::path& file, const SheetTemplate& sheet,
             const LabelSettings& settings, int labels, int start = 0) {
  std::ofstream out(file, std::ios::binary);
  PdfDocument pdf([&out](std::string_view bytes) {
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
  });
  PageComposer composer(sheet, settings, start,
                        [&pdf](const Drawing& page) { return pdf.AddPage(page); });
  for (int i = 0; i < labels; ++i) {
    const Product& p = kProducts[i % 4];
    EXPECT_FALSE(composer.Add({p.code, {p.name, p.price}}));
  }
  EXPECT_FALSE(composer.Finish());
  EXPECT_FALSE(pdf.Finish());
  return pdf.Pages();
}

TEST(PdfPages, ASheetOfLabelsReadsBackPageByPageCellByCell) {
  if (!kHaveZxing) GTEST_SKIP() << "zxing-cpp not available";
  const std::filesystem::path dir = FreshTestFolder("pdfpages");
  const SheetTemplate sheet = *FindSheet("3x8-70x37");
  LabelSettings settings;
  settings.TextLines = 2;
  const std::filesystem::path file = dir / "sheet.pdf";
  // Two labels left on the first sheet: 24 - 2 + 6 = 28 labels on two pages.
  ASSERT_EQ(WritePdf(file, sheet, settings, 28, 2), 2);
  EXPECT_EQ(PdfPageCount(file), 2);
  const auto size = PdfPageMm(file);
  ASSERT_TRUE(size);
  EXPECT_NEAR(size->first, 210, 0.01);
  EXPECT_NEAR(size->second, 297, 0.01);

  // Names and prices are text; accents and letters outside Latin-1 included.
  const std::string text = PdfText(file);
  for (const Product& p : kProducts) EXPECT_NE(text.find(ToUtf8(p.price)), std::string::npos);
  EXPECT_NE(text.find("Caffè macinato"), std::string::npos) << text;
  EXPECT_NE(text.find("Perché no: tè verde"), std::string::npos) << text;
  EXPECT_NE(text.find("Łódź żurek"), std::string::npos) << text;
  EXPECT_NE(text.find("Olio extravergine"), std::string::npos) << text;
  // The symbols' digits are outlines, not text.
  EXPECT_EQ(text.find("5901234123457"), std::string::npos);
  EXPECT_EQ(text.find("590123"), std::string::npos);

  // Grey-scale black only.
  const std::string content = PdfContentStreams(file);
  EXPECT_NE(content.find(" 0 g"), std::string::npos);
  EXPECT_EQ(content.find(" rg"), std::string::npos);
  EXPECT_EQ(content.find(" RG"), std::string::npos);
  EXPECT_EQ(content.find(" k\n"), std::string::npos);

  LabelPlan ean13, ean8;
  ASSERT_FALSE(PlanLabel(70, 37, settings, u"5901234123457", &ean13));
  ASSERT_FALSE(PlanLabel(70, 37, settings, u"96385074", &ean8));
  for (const int dpi : {300, 600}) {
    for (int page = 1; page <= 2; ++page) {
      const std::optional<gfx::Bitmap> picture = RenderPdfPage(file, page, dpi);
      ASSERT_TRUE(picture);
      for (int cell = 0; cell < 24; ++cell) {
        const int label = (page - 1) * 24 + cell - 2;  // the first two cells are used
        SCOPED_TRACE(::testing::Message() << dpi << " dpi, page " << page << ", cell " << cell);
        const Box box = sheet.Cell(cell);
        const gfx::Bitmap crop = CropMm(*picture, box, dpi);
        const Readings read = ReadBoth(crop, dir);
        if (label < 0 || label >= 28) {
          EXPECT_FALSE(read.zxing);
          EXPECT_FALSE(read.zbar);
          continue;
        }
        const Product& p = kProducts[label % 4];
        EXPECT_TRUE(SameNumber(read.zxing.value_or("-"), ToUtf8(p.code)));
        EXPECT_TRUE(SameNumber(read.zbar.value_or("-"), ToUtf8(p.code)));
        // The first bar where the design puts it: the symbol centred in the cell, its light
        // margin (11X or 7X) before the first bar.
        const LabelPlan& plan = std::u16string(p.code).size() == 13 ? ean13 : ean8;
        const double margin = (std::u16string(p.code).size() == 13 ? 11 : 7) * plan.ModuleMm;
        const double left = (70 - plan.SymbolWidthMm) / 2 + margin;
        const std::optional<BarOrigin> bar = FirstBar(crop, dpi, plan.SymbolTopMm + 5);
        ASSERT_TRUE(bar);
        EXPECT_NEAR(bar->leftMm, left, 0.2);
        EXPECT_NEAR(bar->topMm, plan.SymbolTopMm, 0.2);
      }
    }
  }
}

TEST(PdfPages, ADocumentOfManyPagesKeepsOnePageInMemory) {
  // The file grows with the pages, what the writer holds does not: each page is written as it
  // comes, and its glyph outlines are defined once for the whole document.
  const SheetTemplate sheet = *FindSheet("3x8-70x37");
  LabelSettings settings;
  settings.TextLines = 2;
  auto size = [&](int labels) {
    std::uint64_t bytes = 0;
    std::size_t largestWrite = 0;
    PdfDocument pdf([&](std::string_view b) {
      bytes += b.size();
      largestWrite = std::max(largestWrite, b.size());
      return true;
    });
    PageComposer composer(sheet, settings, 0,
                          [&pdf](const Drawing& page) { return pdf.AddPage(page); });
    for (int i = 0; i < labels; ++i) {
      const Product& p = kProducts[i % 4];
      EXPECT_FALSE(composer.Add({p.code, {p.name, p.price}}));
    }
    EXPECT_FALSE(composer.Finish());
    EXPECT_FALSE(pdf.Finish());
    return std::pair{bytes, largestWrite};
  };
  const auto [small, smallWrite] = size(240);
  const auto [middle, middleWrite] = size(1200);
  const auto [large, largeWrite] = size(2400);
  // Each page adds the same to the file (the shared font and outlines are written once), and no
  // single write grows with the document.
  const double perLabelLow = static_cast<double>(middle - small) / 960;
  const double perLabelHigh = static_cast<double>(large - middle) / 1200;
  EXPECT_NEAR(perLabelHigh, perLabelLow, perLabelLow * 0.1);
  EXPECT_LT(perLabelLow, 1000);  // bytes per label with its name and price
  EXPECT_EQ(largeWrite, middleWrite);
  EXPECT_EQ(middleWrite, smallWrite);
}

TEST(PdfPages, ADocumentWithoutPagesOrAFailedWriteIsAnError) {
  PdfDocument empty([](std::string_view) { return true; });
  EXPECT_TRUE(empty.Finish());
  PdfDocument broken([](std::string_view) { return false; });
  EXPECT_TRUE(broken.AddPage(NewPage(50, 30)));
  EXPECT_TRUE(broken.Finish());
  PdfDocument huge([](std::string_view) { return true; });
  EXPECT_TRUE(huge.AddPage(NewPage(6000, 30)));  // beyond 14400 points
}

TEST(ZplLabels, RollLabelsReadBackFromTheirGraphicFields) {
  if (!kHaveZxing) GTEST_SKIP() << "zxing-cpp not available";
  struct Case {
    double w, h;
    int dpi;
    int lines;
  };
  const Case cases[] = {{50, 30, 203, 0}, {50, 30, 300, 1}, {100, 50, 203, 2}, {100, 50, 600, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " at " << c.dpi);
    LabelSettings settings;
    settings.Dpi = c.dpi;
    settings.TextLines = c.lines;
    std::string zpl;
    PageComposer composer(RollTemplate(c.w, c.h), settings, 0, [&](const Drawing& page) {
      zpl += ZplLabel(*RasterizePage(page, c.dpi));
      return Error();
    });
    for (int i = 0; i < 3; ++i) {
      const Product& p = kProducts[i];
      ASSERT_FALSE(composer.Add({p.code, {p.name, p.price}}));
    }
    ASSERT_FALSE(composer.Finish());
    const std::vector<ZplReadBack> labels = ReadZpl(zpl);
    ASSERT_EQ(labels.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(labels[i].width, std::lround(c.w * c.dpi / 25.4));
      EXPECT_EQ(labels[i].length, std::lround(c.h * c.dpi / 25.4));
      EXPECT_EQ(labels[i].picture.Height(), labels[i].length);
      EXPECT_GE(labels[i].picture.Width(), labels[i].width);
      EXPECT_LT(labels[i].picture.Width(), labels[i].width + 8);
      EXPECT_EQ(DecodeWithZxing(labels[i].picture, false).value_or("-"), ToUtf8(kProducts[i].code));
    }
  }
}

TEST(RasterPages, WrittenInBandsTheyAreTheBytesOfTheWholePicture) {
  // A sheet at 203 dpi, whose height (2370 dots) is no multiple of a band's rows: the file made a
  // band at a time is the file of the whole picture, byte for byte, at every depth.
  const SheetTemplate& sheet = *FindSheet("3x8-70x37");
  LabelSettings s;
  s.Dpi = 203;
  s.TextLines = 2;
  std::optional<Drawing> page;
  PageComposer composer(sheet, s, 0, [&](const Drawing& d) {
    page = d;
    return Error();
  });
  for (const char16_t* code : {u"5901234123457", u"96385074", u"4006381333931"})
    ASSERT_FALSE(composer.Add({code, {u"Caffè", u"€ 3,49"}}));
  ASSERT_FALSE(composer.Finish());
  ASSERT_TRUE(page);
  const gfx::Bitmap whole = *RasterizePage(*page, 203);
  PictureBands bands;
  bands.Width = PageDotsWide(*page, 203);
  bands.Height = PageDotsHigh(*page, 203);
  ASSERT_GT(bands.Height % BandRows(bands.Width), 0);
  bands.Paint = [&](std::int32_t top, gfx::Bitmap& band) {
    RasterizePageArea(*page, 203, 0, top, band);
  };
  const std::filesystem::path dir = FreshTestFolder("bands");
  for (const FileKind kind : {FileKind::Png, FileKind::Bmp})
    for (const int depth : {1, 8, 24}) {
      SCOPED_TRACE(::testing::Message() << (kind == FileKind::Png ? "PNG " : "BMP ") << depth);
      FileFormat format;
      format.Kind = kind;
      format.Depth = depth;
      format.Dpi = 203;
      std::vector<std::uint8_t> expected;
      ASSERT_FALSE(Encode(whole, format, &expected));
      const std::filesystem::path file = dir / "page";
      std::FILE* f = std::fopen(file.c_str(), "wb");
      ASSERT_TRUE(f);
      EXPECT_TRUE(WriteBands(bands, format, f));
      std::fclose(f);
      const std::string written = Slurp(file);
      EXPECT_TRUE(written == std::string(expected.begin(), expected.end()))
          << written.size() << " bytes, " << expected.size() << " expected";
    }
  // A write that fails says so, with the system's reason.
  FileFormat png;
  png.Kind = FileKind::Png;
  png.Depth = 1;
  std::FILE* full = std::fopen("/dev/full", "wb");
  ASSERT_TRUE(full);
  std::setvbuf(full, nullptr, _IONBF, 0);
  errno = 0;
  EXPECT_FALSE(WriteBands(bands, png, full));
  EXPECT_EQ(errno, ENOSPC);
  std::fclose(full);
}

// The page writer (output/pages.h) the command line's labels and the print window's "Esporta PDF"
// both take: the same pages are the same bytes in a file and in a stream, a file appears whole or
// not at all, and a failed write says why.
TEST(PageWriter, OneDoorForEveryFormatAndTarget) {
  const std::filesystem::path dir = FreshTestFolder("pagewriter");
  LabelSettings settings;
  settings.Dpi = 203;
  settings.TextLines = 2;
  // Three roll labels, or a refusal after the second is written.
  auto compose = [&](bool refuse) {
    return [&settings, refuse](PageSink& sink) {
      PageComposer composer(RollTemplate(50, 30), settings, 0,
                            [&sink](const Drawing& page) { return sink.Page(page); });
      for (int i = 0; i < 3; ++i) {
        if (refuse && i == 2) return Error("riga 3: rifiutata");
        const Product& p = kProducts[i];
        if (Error e = composer.Add({p.code, {p.name, p.price}})) return e;
      }
      return composer.Finish();
    };
  };
  PagesFormat pdf;
  pdf.Dpi = 203;
  PagesFormat zpl = pdf;
  zpl.LabelJob = LabelJobSettings();
  for (const PagesFormat& format : {pdf, zpl}) {
    SCOPED_TRACE(PagesExtension(format));
    std::string streamed;
    PagesTarget stream;
    stream.Stream = [&streamed](std::string_view bytes) {
      streamed += bytes;
      return true;
    };
    ASSERT_FALSE(WritePages(format, stream, compose(false)));
    PagesTarget file;
    file.File = dir / ("labels" + PagesExtension(format));
    ASSERT_FALSE(WritePages(format, file, compose(false)));
    EXPECT_GT(streamed.size(), 1000u);
    EXPECT_TRUE(Slurp(file.File) == streamed);
    // Refused midway: the error as it was given, the file as it was, no temporary beside it.
    EXPECT_EQ(WritePages(format, file, compose(true)).message(), "riga 3: rifiutata");
    EXPECT_TRUE(Slurp(file.File) == streamed);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
  // A label job holds each label once and prints the copies itself.
  zpl.LabelJob->Copies = 4;
  std::string job;
  PagesTarget stream;
  stream.Stream = [&job](std::string_view bytes) {
    job += bytes;
    return true;
  };
  ASSERT_FALSE(WritePages(zpl, stream, [&](PageSink& sink) {
    EXPECT_TRUE(sink.PrintsCopies());
    return compose(false)(sink);
  }));
  EXPECT_EQ(ReadZpl(job).size(), 3u);
  EXPECT_NE(job.find("^PQ4"), std::string::npos);

  // A printer's offset moves every dot of the label: 16 dots right and 8 down here, what the
  // edges leave blank, white.
  zpl.LabelJob->Copies = 1;
  const auto labelOf = [&](std::int32_t left, std::int32_t top) {
    PagesFormat moved = zpl;
    moved.OffsetLeftDots = left;
    moved.OffsetTopDots = top;
    std::string text;
    PagesTarget to;
    to.Stream = [&text](std::string_view bytes) {
      text += bytes;
      return true;
    };
    EXPECT_FALSE(WritePages(moved, to, compose(false)));
    const std::vector<ZplReadBack> read = ReadZpl(text);
    return read.empty() ? gfx::Bitmap() : read[0].picture;
  };
  const gfx::Bitmap still = labelOf(0, 0), moved = labelOf(-16, -8);
  ASSERT_EQ(still.Width(), moved.Width());
  ASSERT_EQ(still.Height(), moved.Height());
  int ink = 0, differ = 0;
  for (int y = 0; y < moved.Height(); ++y)
    for (int x = 0; x < moved.Width(); ++x) {
      const bool black = moved.Pixel(x, y).r == 0;
      const bool was = x >= 16 && y >= 8 && still.Pixel(x - 16, y - 8).r == 0;
      ink += black;
      differ += black != was;
    }
  EXPECT_GT(ink, 1000);
  EXPECT_EQ(differ, 0);

  // A failed write names the target, or gives the reason alone to a caller that names it.
  for (const PagesFormat& format : {pdf, zpl}) {
    PagesTarget full;
    full.Stream = [](std::string_view) {
      errno = ENOSPC;
      return false;
    };
    EXPECT_EQ(WritePages(format, full, compose(false)).message(), "disco pieno");
    full.Shown = "etichette" + PagesExtension(format);
    EXPECT_EQ(WritePages(format, full, compose(false)).message(),
              "impossibile scrivere " + full.Shown + ": disco pieno");
  }

  // PNG pages: one file a page, put under their names together; none when the run stops.
  PagesFormat png = pdf;
  png.Kind = FileKind::Png;
  std::unique_ptr<platform::OutputFolder> folder;
  const std::filesystem::path pages = dir / "pages";
  std::filesystem::create_directory(pages);
  ASSERT_FALSE(platform::OutputFolder::Open(pages, &folder));
  PagesTarget staged;
  staged.Folder = folder.get();
  staged.Stem = "e";
  EXPECT_EQ(WritePages(png, staged, compose(true)).message(), "riga 3: rifiutata");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(pages), {}), 0);
  std::vector<std::string> names;
  ASSERT_FALSE(WritePages(png, staged, compose(false), &names));
  EXPECT_EQ(names, (std::vector<std::string>{"e-1.png", "e-2.png", "e-3.png"}));
  for (const std::string& name : names) {
    const std::string file = Slurp(pages / name);
    ASSERT_GT(file.size(), 24u);
    EXPECT_EQ(file.substr(1, 3), "PNG");
    // IHDR's width, big-endian after the signature and the chunk's length and type.
    const auto byte = [&file](int i) { return static_cast<unsigned char>(file[i]); };
    EXPECT_EQ((byte(18) << 8) | byte(19), std::lround(50 * 203 / 25.4));
  }
}

TEST(PageWriter, APageItsFormatCannotHoldIsRefusedBeforeAnythingIsDrawn) {
  PagesFormat format;
  format.Dpi = 600;
  EXPECT_FALSE(PagesSizeRefusal(format, 210, 297));
  EXPECT_TRUE(PagesSizeRefusal(format, 6000, 30));  // beyond a PDF page's 14400 points
  format.LabelJob = LabelJobSettings();
  EXPECT_FALSE(PagesSizeRefusal(format, 100, 50));
  const Error wide = PagesSizeRefusal(format, 2000, 30);  // 47 244 dots
  EXPECT_NE(wide.message().find("32000 punti per lato in ZPL"), std::string::npos)
      << wide.message();
  format.LabelJob.reset();
  format.Kind = FileKind::Png;
  EXPECT_TRUE(PagesSizeRefusal(format, 50000, 30));  // beyond libpng's million dots
}

}  // namespace
}  // namespace codicebarre
