#include "windows/print/label_printer.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>

#include "engine/page_raster.h"
#include "output/pages.h"
#include "output/zpl.h"
#include "platform/print_queue.h"
#include "util/system_reason.h"

namespace codicebarre {

std::optional<LabelLanguage> DriverLanguage(platform::QueueDriverKind kind) {
  switch (kind) {
    case platform::QueueDriverKind::Zpl:
      return LabelLanguage::Zpl;
    case platform::QueueDriverKind::Epl:
      return LabelLanguage::Epl;
    case platform::QueueDriverKind::Tspl:
      return LabelLanguage::Tspl;
    default:
      return std::nullopt;
  }
}

std::string CupsMediaOf(const PrintRequest& r) {
  return platform::CupsMediaName(r.Sheet.PageWidthMm, r.Sheet.PageHeightMm);
}

Error SendLabelJob(const PrintRequest& r, const std::string& queue, LabelLanguage language,
                   double headDpi) {
  const double dpi = ZplDeviceDpi(headDpi);
  LabelPlan plan;
  if (Error e = PlanRequest(r, dpi, &plan)) return e;
  std::unique_ptr<platform::RawPrintJob> job;
  if (Error e = platform::RawPrintJob::Open(queue, "codicebarre etichette", CupsMediaOf(r), &job))
    return e;
  LabelJobSettings settings;
  settings.Language = language;
  settings.DotsPerMm = ZplDotsPerMm(headDpi);
  // One code on a roll: the label once, its copies printed by the printer (^PQ, PRINT 1,N, P N).
  PrintRequest composed = r;
  if (r.Items.empty() && r.Sheet.LabelsPerPage() == 1) {
    settings.Copies = std::max(1, r.Copies);
    composed.Copies = 1;
  }
  PagesFormat format;
  format.LabelJob = settings;
  format.Dpi = dpi;
  // The offset in whole dots: the picture's first dot is that far left and up of the page's.
  format.OffsetLeftDots = static_cast<std::int32_t>(std::lround(-r.OffsetXMm * dpi / 25.4));
  format.OffsetTopDots = static_cast<std::int32_t>(std::lround(-r.OffsetYMm * dpi / 25.4));
  bool refused = false;
  PagesTarget target;
  target.Stream = [&](std::string_view bytes) {
    if (job->Write(bytes)) return true;
    refused = true;
    return false;
  };
  Error written = WritePages(format, target, [&](PageSink& sink) {
    return ComposePages(composed, dpi, [&](const Drawing& page) { return sink.Page(page); });
  });
  // The queue's refusal says whose it is; a label refused keeps its own words.
  if (written && refused)
    written =
        written.Reworded("la coda \"" + queue + "\" non prende il lavoro: " + written.message());
  // A job cut short is still ended.
  const Error closed = job->Close();
  return written ? written : closed;
}

std::optional<Box> DriverPrintableArea(const PrintRequest& r, const platform::QueueDriver& driver) {
  if (driver.Kind != platform::QueueDriverKind::Dymo &&
      driver.Kind != platform::QueueDriverKind::Brother)
    return std::nullopt;
  if (r.Sheet.LabelsPerPage() != 1 || r.Sheet.LabelWidthMm != r.Sheet.PageWidthMm ||
      r.Sheet.LabelHeightMm != r.Sheet.PageHeightMm)
    return std::nullopt;
  const platform::DriverMedia* roll =
      platform::MediaOfSize(driver.Media, r.Sheet.PageWidthMm, r.Sheet.PageHeightMm);
  if (!roll || !(roll->ImageableRightMm > roll->ImageableLeftMm) ||
      !(roll->ImageableTopMm > roll->ImageableBottomMm))
    return std::nullopt;
  // PostScript's corners from the lower left, turned to the page's from the upper left, kept
  // inside the label.
  Box area{std::max(0.0, roll->ImageableLeftMm),
           std::max(0.0, roll->HeightMm - roll->ImageableTopMm),
           std::min(r.Sheet.PageWidthMm, roll->ImageableRightMm),
           std::min(r.Sheet.PageHeightMm, roll->HeightMm - roll->ImageableBottomMm)};
  if (!(area.Right - area.Left > 1) || !(area.Bottom - area.Top > 1)) return std::nullopt;
  return area;
}

PrintRequest InPrintableArea(const PrintRequest& r, const Box& area) {
  PrintRequest inside = r;
  inside.Sheet = RollTemplate(area.Right - area.Left, area.Bottom - area.Top);
  return inside;
}

Error PrintThroughDriver(QPrinter& printer, const PrintRequest& request,
                         const platform::QueueDriver& driver) {
  const double dpi = driver.Dpi.value_or(300);
  // The label laid out where the driver prints, placed there on the roll in whole dots.
  const std::optional<Box> area = DriverPrintableArea(request, driver);
  const PrintRequest r = area ? InPrintableArea(request, *area) : request;
  const QPointF shift =
      area ? QPointF(std::round(area->Left * dpi / 25.4), std::round(area->Top * dpi / 25.4))
           : QPointF();
  LabelPlan plan;
  if (Error e = PlanRequest(r, dpi, &plan)) return e;
  QPageSize size(QSizeF(request.Sheet.PageWidthMm, request.Sheet.PageHeightMm),
                 QPageSize::Millimeter, {}, QPageSize::ExactMatch);
  if (const platform::DriverMedia* roll = platform::MediaOfSize(
          driver.Media, request.Sheet.PageWidthMm, request.Sheet.PageHeightMm)) {
    // The printer's own page size of that name: Qt sends its key as the job's media.
    const QString key = QString::fromStdString(roll->Name);
    for (const QPageSize& offered :
         QPrinterInfo::printerInfo(printer.printerName()).supportedPageSizes())
      if (offered.key() == key) size = offered;
  }
  QPageLayout layout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter);
  layout.setMode(QPageLayout::FullPageMode);
  printer.setPageLayout(layout);
  printer.setFullPage(true);
  printer.setResolution(static_cast<int>(std::lround(dpi)));
  printer.setCopyCount(1);
  QPainter painter;
  if (!painter.begin(&printer))
    return Error("la stampante \"" + printer.printerName().toStdString() +
                 "\" non accetta la stampa");
  // The painter's unit is the device's dot at this resolution: a picture of the page's dots
  // drawn at its size covers each of them once.
  const double scale = printer.logicalDpiX() > 0 ? printer.logicalDpiX() / dpi : 1.0;
  const QPointF origin =
      shift + QPointF(std::round(r.OffsetXMm * dpi / 25.4), std::round(r.OffsetYMm * dpi / 25.4));
  int done = 0;
  const Error composed = ComposePages(r, dpi, [&](const Drawing& page) {
    if (done > 0 && !printer.newPage())
      return Error("la stampante non ha preso la pagina " + std::to_string(done + 1));
    const Result<gfx::Bitmap> rasterized = RasterizePage(page, dpi);
    if (!rasterized) return rasterized.error();
    const gfx::Bitmap& dots = *rasterized;
    QImage mono(dots.Width(), dots.Height(), QImage::Format_Mono);
    if (mono.isNull()) return Error("memoria insufficiente per la pagina");
    mono.setColor(0, qRgb(255, 255, 255));
    mono.setColor(1, qRgb(0, 0, 0));
    mono.fill(0);
    for (int y = 0; y < dots.Height(); ++y) {
      const std::uint8_t* row = dots.Row(y);
      uchar* bits = mono.scanLine(y);
      for (int x = 0; x < dots.Width(); ++x)
        if (row[3 * x] + row[3 * x + 1] + row[3 * x + 2] < 3 * 128)
          bits[x >> 3] |= static_cast<uchar>(0x80 >> (x & 7));
    }
    mono.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    mono.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    painter.save();
    painter.scale(scale, scale);
    painter.drawImage(origin, mono);
    painter.restore();
    ++done;
    return Error();
  });
  if (composed) {
    painter.end();
    return composed;
  }
  if (!painter.end()) return Error("stampa non riuscita");
  return {};
}

}  // namespace codicebarre
