// The drawing list through a QPainter, against the engine's own page raster and real readers.
#include "windows/print/drawing_painter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/page.h"
#include "engine/page_raster.h"
#include "tests/support/decode.h"
#include "tests/support/labels.h"
#include "tests/support/scratch.h"

namespace codicebarre {
namespace {

using testing::FreshTestFolder;

gfx::Bitmap BitmapOf(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  gfx::Bitmap bitmap(rgb.width(), rgb.height());
  for (int y = 0; y < rgb.height(); ++y)
    std::memcpy(bitmap.Row(y), rgb.constScanLine(y), static_cast<std::size_t>(rgb.width()) * 3);
  return bitmap;
}

QImage Painted(const Drawing& page, double dpi) {
  QImage image(PageDotsWide(page, dpi), PageDotsHigh(page, dpi), QImage::Format_RGB888);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintDrawing(painter, page, dpi);
  painter.end();
  return image;
}

const LabelContent kLabels[] = {
    {u"5901234123457", {u"Pane comune", u"Latte"}},
    {u"96385074", {u"Olio", u""}},
    {u"4006381333931", {u"Caff\u00e8", u"Zucchero"}},
};

// A small custom sheet (2 x 2 labels of 50 x 30 mm at odd margins) at a resolution: the pages
// the print path draws, placed on the device's dots by the page plan.
Drawing SheetPage(double dpi, double reductionMm) {
  SheetTemplate sheet;
  sheet.PageWidthMm = 112;
  sheet.PageHeightMm = 70;
  sheet.Columns = 2;
  sheet.Rows = 2;
  sheet.LabelWidthMm = 50;
  sheet.LabelHeightMm = 30;
  sheet.LeftMm = 4.3;
  sheet.TopMm = 3.7;
  sheet.PitchXMm = 52.6;
  sheet.PitchYMm = 31.1;
  LabelSettings settings;
  settings.Dpi = dpi;
  settings.ReductionMm = reductionMm;
  settings.TextLines = 2;
  std::vector<Drawing> pages;
  PageComposer composer(sheet, settings, 1, [&](const Drawing& page) {
    pages.push_back(page);
    return Error();
  });
  for (const LabelContent& c : kLabels) EXPECT_FALSE(composer.Add(c));
  EXPECT_FALSE(composer.Finish());
  EXPECT_EQ(pages.size(), 1u);
  return pages.empty() ? Drawing() : pages.front();
}

Box CellOf(int index) {
  return {4.3 + 52.6 * (index % 2), 3.7 + 31.1 * (index / 2), 4.3 + 52.6 * (index % 2) + 50,
          3.7 + 31.1 * (index / 2) + 30};
}

// Bars and glyph placement dot for dot as the engine rasterises them, at the printers' usual
// resolutions, with and without a bar-width reduction; the digits, drawn from the face's
// outlines (the engine hints them), differ only inside their own runs; every label reads.
TEST(DrawingPainter, MatchesTheEngineRasterDotForDot) {
  for (const double dpi : {600.0, 300.0, 203.0}) {
    for (const double reduction : {0.0, 0.06}) {
      SCOPED_TRACE(::testing::Message() << dpi << " dpi, riduzione " << reduction);
      const Drawing page = SheetPage(dpi, reduction);
      ASSERT_FALSE(page.Rects.empty());
      Drawing bars = page;
      bars.Glyphs.clear();
      const gfx::Bitmap engine = *RasterizePage(bars, dpi);
      const gfx::Bitmap ours = BitmapOf(Painted(bars, dpi));
      ASSERT_EQ(ours.Width(), engine.Width());
      ASSERT_EQ(ours.Height(), engine.Height());
      EXPECT_TRUE(ours.Pixels() == engine.Pixels()) << "barre diverse dal raster del motore";

      // Whole page: outside the glyph runs' boxes, still the same dots.
      const gfx::Bitmap engineAll = *RasterizePage(page, dpi);
      const gfx::Bitmap all = BitmapOf(Painted(page, dpi));
      std::vector<bool> glyphArea(static_cast<std::size_t>(all.Width()) * all.Height());
      const double dots = dpi / 25.4;
      for (const GlyphRun& run : page.Glyphs) {
        const double width = run.Size * 0.75 * static_cast<double>(run.Text.size());
        const int x0 = std::max(0, static_cast<int>((run.X - run.Size * 0.3) * dots));
        const int x1 = std::min(all.Width(), static_cast<int>((run.X + width + run.Size) * dots));
        const int y0 = std::max(0, static_cast<int>((run.Baseline - run.Size * 1.1) * dots));
        const int y1 =
            std::min(all.Height(), static_cast<int>((run.Baseline + run.Size * 0.4) * dots));
        for (int y = y0; y < y1; ++y)
          for (int x = x0; x < x1; ++x)
            glyphArea[static_cast<std::size_t>(y) * all.Width() + x] = true;
      }
      int outside = 0, inkInside = 0;
      for (int y = 0; y < all.Height(); ++y)
        for (int x = 0; x < all.Width(); ++x) {
          const bool differs = !(all.Pixel(x, y) == engineAll.Pixel(x, y));
          if (glyphArea[static_cast<std::size_t>(y) * all.Width() + x])
            inkInside += all.Pixel(x, y).g < 128;
          else
            outside += differs;
        }
      EXPECT_EQ(outside, 0) << "punti diversi fuori dalle cifre e dai testi";
      EXPECT_GT(inkInside, 0);
      for (int i = 0; i < 3; ++i) {
        const gfx::Bitmap cell = testing::CropMm(all, CellOf(i + 1), dpi);
        const std::optional<std::string> read = testing::DecodeWithZxing(cell);
        ASSERT_TRUE(read) << "etichetta " << i + 2;
        EXPECT_TRUE(testing::SameNumber(
            *read, std::string(kLabels[i].Code.begin(), kLabels[i].Code.end())));
      }
    }
  }
}

// An A4 page written by Qt's PDF writer at 600 dpi through the painter reads with both readers,
// cell by cell, and holds the names as text but never the symbol's digits.
TEST(DrawingPainter, PdfWriterPageReadsAndKeepsDigitsAsOutlines) {
  const auto dir = FreshTestFolder("painter");
  const SheetTemplate* sheet = &SheetTemplates().front();
  LabelSettings settings;
  settings.Dpi = 600;
  settings.TextLines = 1;
  std::vector<Drawing> pages;
  PageComposer composer(*sheet, settings, 0, [&](const Drawing& page) {
    pages.push_back(page);
    return Error();
  });
  ASSERT_FALSE(composer.Add({u"5901234123457", {u"Pane comune", u""}}));
  ASSERT_FALSE(composer.Add({u"96385074", {u"Olio di oliva", u""}}));
  ASSERT_FALSE(composer.Finish());
  ASSERT_EQ(pages.size(), 1u);

  const auto pdf = dir / "pagina.pdf";
  {
    QPdfWriter writer(QString::fromStdString(pdf.string()));
    writer.setResolution(600);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(210, 297), QPageSize::Millimeter, {}, QPageSize::ExactMatch),
                    QPageLayout::Portrait, {}, QPageLayout::Millimeter));
    QPainter painter(&writer);
    ASSERT_TRUE(painter.isActive());
    PaintDrawing(painter, pages.front(), 600);
  }
  EXPECT_EQ(testing::PdfPageCount(pdf), 1);
  const std::optional<gfx::Bitmap> rendered = testing::RenderPdfPage(pdf, 1, 600);
  ASSERT_TRUE(rendered);
  // A4, as Qt writes it: in whole points (595 x 842, 209.9 x 297.0 mm).
  EXPECT_NEAR(rendered->Width() * 25.4 / 600, 210, 0.5);
  EXPECT_NEAR(rendered->Height() * 25.4 / 600, 297, 0.5);
  const char* codes[] = {"5901234123457", "96385074"};
  for (int i = 0; i < 2; ++i) {
    const testing::Readings read =
        testing::ReadBoth(testing::CropMm(*rendered, sheet->Cell(i), 600), dir);
    ASSERT_TRUE(read.zxing && read.zbar) << codes[i];
    EXPECT_TRUE(testing::SameNumber(*read.zxing, codes[i]));
    EXPECT_TRUE(testing::SameNumber(*read.zbar, codes[i]));
  }
  const std::string text = testing::PdfText(pdf);
  EXPECT_NE(text.find("Pane comune"), std::string::npos) << text;
  EXPECT_NE(text.find("Olio di oliva"), std::string::npos) << text;
  EXPECT_EQ(text.find_first_of("0123456789"), std::string::npos) << text;
}

}  // namespace
}  // namespace codicebarre
